// A launch reduced to the single-instance claim, for tests that start many
// at once. Claims the name given as the first argument and prints what it
// became: "asked" and the holder's answer (and ends), or "holder" and then a
// line "launch" with the switches of every request, until its standard
// input closes; it answers each request with "heard" and the switches. An
// optional second argument ("-" for none) lowers the number of files the
// probe may hold open, so that a flood of connections would use them all up
// if they were not capped; the arguments after it are the switches to send.
// A waiting launch prints "waiting" once it has waited askForMs for a holder
// still starting. With TARVO_PROBE_SLOW_START set, a holder starts slowly:
// it listens only once a first line arrives on its standard input.
#include "Tarvo/App/SingleInstance.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/resource.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    if (argc >= 3 && std::strcmp(argv[2], "-") != 0) {
        rlimit files {};
        ::getrlimit(RLIMIT_NOFILE, &files);
        files.rlim_cur = rlim_t(std::strtoul(argv[2], nullptr, 10));
        if (::setrlimit(RLIMIT_NOFILE, &files) != 0)
            return 3;
    }
    QStringList switches;
    for (int i = 3; i < argc; ++i)
        switches.append(QString::fromLocal8Bit(argv[i]));
    SingleInstance instance(QString::fromLocal8Bit(argv[1]));
    instance.setHandler([](const QStringList& heard, const SingleInstance::Answer& answer) {
        std::printf("launch%s%s\n", heard.isEmpty() ? "" : " ", qPrintable(heard.join(QLatin1Char(' '))));
        std::fflush(stdout);
        answer(QStringLiteral("heard") + (heard.isEmpty() ? QString() : QLatin1Char(' ') + heard.join(QLatin1Char(' '))));
    });
    const auto waiting = [] {
        std::puts("waiting");
        std::fflush(stdout);
    };
    if (!instance.claim(switches, waiting)) {
        if (instance.answer())
            std::printf("asked: %s\n", qPrintable(*instance.answer()));
        else
            std::puts("asked");
        return 0;
    }
    const bool slowStart = qEnvironmentVariableIsSet("TARVO_PROBE_SLOW_START");
    if (!slowStart)
        instance.listen();
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&app, &instance] {
        char buffer[64];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
            app.quit();
        else
            instance.listen();
    });
    std::puts("holder");
    std::fflush(stdout);
    return app.exec();
}
