// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "languages/QtTranslations.h"

#include "languages/StringTable.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

namespace {
std::unique_ptr<QTranslator> &installed()
{
    static std::unique_ptr<QTranslator> translator;
    return translator;
}
} // namespace

QString QtTranslations::localeName(int k)
{
    const QString code = LoadText(k);
    // The service's codes that are not the locales' own.
    if (code == QLatin1String("iw"))
        return QStringLiteral("he");
    if (code == QLatin1String("tl"))
        return QStringLiteral("fil");
    if (code == QLatin1String("no"))
        return QStringLiteral("nb");
    QString name = code;
    return name.replace(QLatin1Char('-'), QLatin1Char('_'));
}

QString QtTranslations::folder()
{
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

bool QtTranslations::apply(int k)
{
    if (installed()) {
        QCoreApplication::removeTranslator(installed().get());
        installed().reset();
    }
    if (LoadText(k).isEmpty())
        return false;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QLocale(localeName(k)), QStringLiteral("qtbase"), QStringLiteral("_"),
                          folder()))
        return false;
    // Qt would turn the whole application right to left for Arabic, Hebrew and Persian; the
    // program's windows and menus read left to right in every interface language.
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    QCoreApplication::installTranslator(translator.get());
    installed() = std::move(translator);
    return true;
}
