#pragma once

// The one log call of the system. Every failure path reports its message here.
//
// By default the messages are discarded: the tool has no log file and no console.
// Setting the environment variable PITCHGAUGE_LOG=stderr before the first call routes
// them to standard error, one message a line. Tests install a sink of their own.
//
// Messages longer than 1023 bytes are cut at that length. The call may come from any
// thread (the capture thread logs too); a sink must be safe for that.

// Receives one formatted message, without a line end.
using yLogSink = void (*)(const char* message);

// printf-style: formats the message and hands it to the current sink.
void yLog(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// Installs a sink; null restores the default (discard, or standard error as above).
// Returns the sink that was installed before.
yLogSink yLogSetSink(yLogSink sink);
