// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/desktop/CommandLine.h"

#include <QCommandLineParser>

namespace {
// Turns the program's arguments into a CommandLine and writes the help text. Options holds the one
// set of option definitions; ParseCommandLine() and CommandLineHelp() each build it and register
// it through addTo(), so both work from the same list. Parsing copies plain values first, then
// picks one action and checks the combinations that belong to it. Nothing is printed or run here:
// a mistake comes back as the Error action with its message, for the caller to act on.
struct Options
{
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")},
                            QStringLiteral("Prints this help and exits.")};
    QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("version")},
                               QStringLiteral("Prints the version and exits.")};
    QCommandLineOption translate{
        QStringLiteral("translate"),
        QStringLiteral("Translates TEXT (or standard input when no TEXT is given), prints the "
                       "translation and exits; needs no display.")};
    QCommandLineOption from{QStringLiteral("from"),
                            QStringLiteral("With --translate: the source language's code, e.g. en "
                                           "(default: the source language of the window)."),
                            QStringLiteral("code")};
    QCommandLineOption to{QStringLiteral("to"),
                          QStringLiteral("With --translate: the target language's code, e.g. es "
                                         "(default: the target language of the window)."),
                          QStringLiteral("code")};
    QCommandLineOption toggle{
        QStringLiteral("toggle"),
        QStringLiteral("Shows or hides the running window (bind this to a key on Wayland); "
                       "opens the window when none runs.")};
    QCommandLineOption newInstance{
        QStringLiteral("new-instance"),
        QStringLiteral("Opens a window of its own even when Lexorant runs already.")};
    QCommandLineOption tray{QStringLiteral("tray"),
                            QStringLiteral("Starts hidden in the notification area.")};
    QCommandLineOption endpoint{
        QStringLiteral("endpoint"),
        QStringLiteral("Asks the translation service at <address> (scheme, host and port) for "
                       "this run, whatever the settings say."),
        QStringLiteral("address")};
    QCommandLineOption runService{QStringLiteral("run-service")};
    QCommandLineOption port{QStringLiteral("port"), QString(), QStringLiteral("port")};
    QCommandLineOption idleSeconds{QStringLiteral("idle-seconds"), QString(),
                                   QStringLiteral("seconds")};

    Options()
    {
        // The members are built before this body runs, so the flag is in place before addTo()
        // hands the options to a parser.
        for (QCommandLineOption *hidden : {&runService, &port, &idleSeconds})
            hidden->setFlags(QCommandLineOption::HiddenFromHelp);
    }

    void addTo(QCommandLineParser &parser) const
    {
        parser.setApplicationDescription(
            QStringLiteral("Lexorant translates texts between 52 languages, offline through its "
                           "own translation service."));
        parser.addOptions({help, version, translate, from, to, toggle, newInstance, tray, endpoint,
                           runService, port, idleSeconds});
        parser.addPositionalArgument(QStringLiteral("TEXT"),
                                     QStringLiteral("With --translate: the text to translate."),
                                     QStringLiteral("[TEXT...]"));
    }
};
} // namespace

// Expects the program's name as the first element, which parse() skips. The order of the steps
// decides which error is reported when several apply: options the parser rejects first, then an
// empty address, then the rules of the chosen action.
CommandLine ParseCommandLine(const QStringList &arguments)
{
    Options options;
    QCommandLineParser parser;
    options.addTo(parser);
    CommandLine line;
    // Returns a copy of line as it stands, so values read before the mistake stay in it; callers
    // must look at action first.
    auto fail = [&line](const QString &message) {
        line.action = CommandLine::Action::Error;
        line.error = message;
        return line;
    };
    // parse() reports an unknown option through its result, whereas process() would print the
    // error and exit.
    if (!parser.parse(arguments))
        return fail(parser.errorText());

    line.endpoint = parser.value(options.endpoint);
    line.newInstance = parser.isSet(options.newInstance);
    line.tray = parser.isSet(options.tray);
    line.from = parser.value(options.from);
    line.to = parser.value(options.to);
    line.texts = parser.positionalArguments();
    // "--endpoint=" is refused while leaving the option out is accepted; both give an empty value,
    // so isSet() has to tell them apart. Trimming serves the test only, and the stored address
    // keeps its spaces.
    if (parser.isSet(options.endpoint) && line.endpoint.trimmed().isEmpty())
        return fail(QStringLiteral("--endpoint needs an address"));

    // Tested in order of precedence: --help together with --translate and --tray shows the help,
    // and the check on that pair is skipped.
    if (parser.isSet(options.help))
        line.action = CommandLine::Action::Help;
    else if (parser.isSet(options.version))
        line.action = CommandLine::Action::Version;
    else if (parser.isSet(options.runService)) {
        line.action = CommandLine::Action::RunService;
        // The different starting values make the port required and the idle time optional: a
        // missing port is an empty string, which toInt() rejects, while idleOk stays true unless
        // the option is given with a bad number.
        bool portOk = false;
        bool idleOk = true;
        line.servicePort = parser.value(options.port).toInt(&portOk);
        if (parser.isSet(options.idleSeconds))
            line.idleSeconds = parser.value(options.idleSeconds).toInt(&idleOk);
        // Ports 0 and 70000 are refused; an idle time of 0 passes.
        if (!portOk || line.servicePort <= 0 || line.servicePort > 65535 || !idleOk ||
            line.idleSeconds < 0)
            return fail(QStringLiteral("--run-service needs --port and a valid --idle-seconds"));
    } else if (parser.isSet(options.translate)) {
        line.action = CommandLine::Action::Translate;
        if (parser.isSet(options.toggle) || line.tray)
            return fail(QStringLiteral("--translate does not go with --toggle or --tray"));
    } else {
        if (parser.isSet(options.from) || parser.isSet(options.to))
            return fail(QStringLiteral("--from and --to go with --translate"));
        // "lexorant hello" ends here with an error instead of opening a window that ignores the
        // word.
        if (!line.texts.isEmpty())
            return fail(QStringLiteral("unexpected argument '%1' (a text to translate goes "
                                       "after --translate)")
                            .arg(line.texts.first()));
        line.action = parser.isSet(options.toggle) ? CommandLine::Action::Toggle
                                                   : CommandLine::Action::Window;
    }
    return line;
}

QString CommandLineHelp()
{
    Options options;
    QCommandLineParser parser;
    options.addTo(parser);
    QString text = parser.helpText();
    // The usage line names the program as people type it, wherever it was started from.
    const int end = text.indexOf(QLatin1Char('\n'));
    // Replaces Qt's own usage line; the remainder starts with the line break found at end, so the
    // literal carries none.
    return QStringLiteral("Usage: lexorant [options] [--translate [--from code] [--to code] "
                          "[TEXT...]]") +
           text.mid(end);
}
