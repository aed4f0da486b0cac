// No display: the screen is shown nowhere and only the key script types.
#include "host/display.h"

namespace host {
namespace {

class NoDisplay : public Display {
public:
    void service() override {}
    bool hasService() const override { return false; }
    bool interactive() const override { return false; }
};

}  // namespace

std::unique_ptr<Display> OpenNoDisplay() {
    return std::make_unique<NoDisplay>();
}

}  // namespace host
