// The unwinder that a module's frames use, the program's own: a module is linked with its calls
// of these two renamed to the names below (--wrap), which the program exports. The program carries
// its unwinder linked in and the modules do not load the shared one, so that one unwinder, with
// its own tables, walks every frame: a personality routine or resumption of the shared library
// handed a frame by the program's unwinder would find tables it never set up, and abort.
#include <unwind.h>

extern "C" {

_Unwind_Reason_Code __gcc_personality_v0(int version, _Unwind_Action actions,
                                         _Unwind_Exception_Class exceptionClass,
                                         _Unwind_Exception* exception, _Unwind_Context* context);

// A frame's clean-up done, the exception goes on up from its caller.
void __wrap__Unwind_Resume(_Unwind_Exception* exception) {
    _Unwind_Resume(exception);
}

// The personality of the frames that the compiler gives C's rather than C++'s (clean-ups only).
_Unwind_Reason_Code __wrap___gcc_personality_v0(int version, _Unwind_Action actions,
                                                _Unwind_Exception_Class exceptionClass,
                                                _Unwind_Exception* exception,
                                                _Unwind_Context* context) {
    return __gcc_personality_v0(version, actions, exceptionClass, exception, context);
}
}
