// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/desktop/CommandLineTranslation.h"

#include "app/desktop/CommandLine.h"
#include "app/desktop/ServiceLauncher.h"
#include "app/services/TranslationServices.h"
#include "app/settings/LocaleRules.h"
#include "app/settings/Settings.h"
#include "languages/StringTable.h"
#include "translate/ServiceClient.h"

#include <QFile>

#include <cstdio>

namespace {

void Complain(const QString &message)
{
    const QByteArray text = QStringLiteral("lexorant: %1\n").arg(message).toUtf8();
    std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
}

QString ReadStandardInput()
{
    QFile input;
    // An input that cannot be opened reads as empty text, so RunCommandLineTranslation ends with
    // "nothing to translate" and TranslateUsage.
    if (!input.open(stdin, QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(input.readAll());
}

// The code given, or the one of the settings' language when none was.
QString ChosenCode(const QString &given, int settingsIndex, bool *ok)
{
    // The strings 1 to LanguageCount of the table are the language codes, so an index outside that
    // range names no language and must not reach LoadText here.
    if (given.isEmpty()) {
        *ok = settingsIndex >= 1 && settingsIndex <= LanguageCount;
        return *ok ? LoadText(settingsIndex) : QString();
    }
    // The table's own spelling is returned, not the user's: a code typed in capitals comes back as
    // the table writes it.
    const int index = LanguageIndexOfCode(given);
    *ok = index != 0;
    return *ok ? LoadText(index) : QString();
}
} // namespace

void UseServiceSettings(const CommandLine &line)
{
    // Runs before EnsureLocalService and TranslateText, since both ask TranslationEndpoint() where
    // to go.
    const QString endpoint = line.endpoint.isEmpty() ? Settings().Endpoint : line.endpoint;
    SetTranslationEndpoint(endpoint.isEmpty() ? BuiltInLocalEndpoint() : endpoint);
    SetRequestDeadlineSeconds(Settings().RequestTimeout);
}

int LanguageIndexOfCode(const QString &code)
{
    // Counts from 1, which leaves 0 free to mean that no language has the code.
    for (int index = 1; index <= LanguageCount; ++index) {
        if (LoadText(index).compare(code, Qt::CaseInsensitive) == 0)
            return index;
    }
    return 0;
}

// The one place where the command line calls the translation job.
JobResult TranslateText(const QString &text, const QString &source, const QString &target,
                        const Route &route)
{
    const JobInput input = JobInputForText(text, source, target);
    ServiceProfile profile = route.profile;
    RequestFn request = route.request;
    // A default Route has no request function, so it takes this branch too and goes to the service
    // of TranslationEndpoint().
    if (route.kind != RouteKind::Online || !request) {
        profile = ServiceProfileFor(TranslationEndpoint());
        request = RequestFunctionFor(profile);
    }
    JobResult result = RunTranslationJob(input, profile, request);
    // Comes before the check for a last line break: an answer "Hallo\r\n" to "Hello" becomes
    // "Hallo\n" and then "Hallo", while chopping first would leave a stray "\r".
    result.text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Every line of a request ends with a line break; the text's last line had none.
    if (result.text.endsWith(QLatin1Char('\n')) && !text.endsWith(QLatin1Char('\n')))
        result.text.chop(1);
    return result;
}

int RunCommandLineTranslation(const CommandLine &line)
{
    // Settings() must be filled first, because UseServiceSettings and both ChosenCode calls read
    // it.
    Settings() = ReadStartupSettings(UserLocaleId());
    UseServiceSettings(line);

    bool fromOk = false;
    bool toOk = false;
    const QString source = ChosenCode(line.from, Settings().FromLang, &fromOk);
    const QString target = ChosenCode(line.to, Settings().ToLang, &toOk);
    if (!fromOk || !toOk) {
        // Only one mistake is reported; when both languages are wrong it is the source. An empty
        // given means the option was absent and the settings held no usable index.
        const QString given = !fromOk ? line.from : line.to;
        Complain(given.isEmpty()
                     ? QStringLiteral("the settings name no %1 language; give --%2")
                           .arg(!fromOk ? QStringLiteral("source") : QStringLiteral("target"),
                                !fromOk ? QStringLiteral("from") : QStringLiteral("to"))
                     : QStringLiteral("unknown language code '%1'").arg(given));
        CloseSettings();
        return TranslateUsage;
    }
    // Routed as the window routes: offline first, else a service the user switched on.
    ServicesState state = ReadServicesState();
    // Read while the settings are still open, as RouteFor and OfflineRoute need it after
    // CloseSettings().
    const int uiLang = Settings().UiLang;
    CloseSettings();
    ReadServiceKeysNow(state);
    const Route route = RouteFor(LanguageIndexOfCode(source), LanguageIndexOfCode(target), state,
                                 OfflineRoute(uiLang), uiLang);
    // Checked before the text is read, so a language pair without a route fails at once instead of
    // waiting for standard input.
    if (!route.request) {
        Complain(route.message);
        return TranslateFailed;
    }

    QString text = line.texts.isEmpty() ? ReadStandardInput() : line.texts.join(QLatin1Char(' '));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // The line end that closes the input is no line of the text.
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    // Text of nothing but blanks and line breaks counts as none, but other text keeps its leading
    // and trailing blanks.
    if (text.trimmed().isEmpty()) {
        Complain(QStringLiteral("nothing to translate"));
        return TranslateUsage;
    }

    // An online route needs no local service and gets a default ServiceOutcome, the same value
    // EnsureLocalService returns when there is nothing to start.
    const ServiceOutcome service =
        route.kind == RouteKind::Offline ? EnsureLocalService() : ServiceOutcome{};
    if (!service.ok) {
        Complain(QStringLiteral("the local translation service could not start: %1")
                     .arg(service.problem));
        return TranslateNoService;
    }
    const JobResult result = TranslateText(text, source, target, route);
    if (!result.complete) {
        Complain(QStringLiteral("translation failed: %1").arg(result.failure));
        return TranslateFailed;
    }
    // Puts back one closing line break, so the output ends with one whether or not the input did.
    const QByteArray output = (result.text + QLatin1Char('\n')).toUtf8();
    std::fwrite(output.constData(), 1, size_t(output.size()), stdout);
    std::fflush(stdout);
    return TranslateOk;
}
