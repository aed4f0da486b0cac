// The software interrupt flag against blocking the timer signal, per disable/enable pair.
#include <benchmark/benchmark.h>
#include <pthread.h>

#include <csignal>

#include "host/signals.h"
#include "platform/interrupts.h"
#include "platform/machine.h"

namespace {

void BM_DisableEnablePair(benchmark::State& state) {
    pc::powerOn(pc::MachineSetup{});
    for (auto _ : state) {
        disable();
        enable();
    }
}
BENCHMARK(BM_DisableEnablePair);

// What the flag would cost if it blocked the signal instead.
void BM_SignalMaskPair(benchmark::State& state) {
    sigset_t timer;
    sigemptyset(&timer);
    sigaddset(&timer, host::TimerSignal());
    for (auto _ : state) {
        pthread_sigmask(SIG_BLOCK, &timer, nullptr);
        pthread_sigmask(SIG_UNBLOCK, &timer, nullptr);
    }
    host::BlockTimerSignalInThisThread();
}
BENCHMARK(BM_SignalMaskPair);

}  // namespace
