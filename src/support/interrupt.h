#pragma once

// SIGINT, SIGTERM and SIGHUP do not end the program: they note that they came, the work under way throws
// `Interrupted` at its next check, and the owners of disks, mounts and directories release them as they unwind.

#include "support/error.h"

#include <chrono>

namespace support {

/// The work was asked to stop by a signal.
class Interrupted : public Error {
public:
    explicit Interrupted(int signal);
};

/// From now on the three signals only take note, but for one that the program was started with ignored.
void catch_interrupts();

/// The signal that asked to stop, or 0. SIGTERM and SIGHUP outrank SIGINT.
int interruption();

/// Throws `Interrupted` if a signal has come, unless interrupts are deferred.
void throw_if_interrupted();

/// Readable once a signal has come, for waits that `poll`. -1 while interrupts are deferred.
int interrupt_descriptor();

/// Readable once a signal has come, deferred or not: for a wait that then gives up instead of throwing.
int signal_descriptor();

/// Forgets the signal, so that the next command can run.
void clear_interrupt();

/// Waits so long, but throws `Interrupted` as soon as a signal comes.
void wait_for(std::chrono::milliseconds time);

/// While one lives, and while a failure unwinds, interrupts wait. For a step whose outcome its owner must learn,
/// such as a mount: cut short, it could leave a mount or a device that nobody knows of.
class DeferredInterrupts {
public:
    DeferredInterrupts();
    DeferredInterrupts(const DeferredInterrupts&) = delete;
    DeferredInterrupts& operator=(const DeferredInterrupts&) = delete;
    ~DeferredInterrupts();
};

/// Ends the process by the signal that interrupted it, so that a shell that started it stops as well: a shell goes
/// on with a script when its child merely exits.
[[noreturn]] void end_by_interruption();

} // namespace support
