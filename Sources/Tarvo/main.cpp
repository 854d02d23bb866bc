#include "Tarvo/App/CommandLine.h"
#include "Tarvo/App/RunTarvo.h"
#include "Tarvo/AppWiring.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdio>

#ifdef __GLIBC__
#include <malloc.h>
#endif

int main(int argc, char** argv)
{
    // Checked before any display connection, so --help and --version work
    // anywhere and a mistyped switch starts nothing.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const CommandLine::Outcome outcome = CommandLine::check(arguments);
    const QByteArray output = outcome.output.toLocal8Bit();
    const QByteArray error = outcome.error.toLocal8Bit();
    std::fwrite(output.constData(), 1, size_t(output.size()), stdout);
    std::fwrite(error.constData(), 1, size_t(error.size()), stderr);
    if (outcome.exitCode)
        return *outcome.exitCode;

#ifdef __GLIBC__
    // Backing stores, frames and scene pictures are buffers of megabytes,
    // made and dropped whenever screens, effects or full-screen windows
    // change. Left to itself glibc raises its mmap threshold after the first
    // such buffer is freed and serves the next ones from the heap, which
    // then keeps tens of megabytes resident that nothing uses: a slow climb
    // in a process that runs all winter. A fixed threshold gives every large
    // buffer a mapping of its own, handed back to the system when freed.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif

    // What the wiring builds lives until the application has ended.
    AppWiring wiring;
    return runTarvo(
        argc, argv, [&wiring](AppDelegate& delegate) { return wiring.parts(delegate); },
        [&wiring](AppModel& model, AppDelegate& delegate) { return wiring.menu(model, delegate); });
}
