// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/settings/Settings.h"

#include "app/settings/LocaleRules.h"
#include "app/settings/SettingsFile.h"
#include "core/AppError.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

const char *const SettingsKey = "HKEY_CURRENT_USER\\SOFTWARE\\Tavrel\\Lexorant\\CurrentVersion";

namespace {

// A write holds the lock for a few milliseconds; one that waits longer than this gives up.
constexpr int LockWaitMs = 5000;
constexpr int LockPollMs = 5;

struct StoreState
{
    bool open = false;
    QString path;
    QString backup;
};

StoreState &store()
{
    static StoreState state;
    return state;
}

QString key()
{
    return QString::fromLatin1(SettingsKey);
}

AppError setFailure(const QString &name)
{
    return AppError(QStringLiteral("Failed to set data for '%1'").arg(name));
}

// Holds the store's lock while it lives (creating the folder first): an exclusive flock() on the
// file "<store>.lock", which the system lets go when the holder ends, however it ends, so no
// lock is ever left behind by a copy that was killed. The file itself stays.
class StoreLock
{
public:
    explicit StoreLock(const QString &path)
    {
        if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
            return;
        }
        m_fd = ::open(QFile::encodeName(path + QStringLiteral(".lock")).constData(),
                      O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd < 0) {
            return;
        }
        // Polls in short steps, so that a busy writer cannot starve another one for long.
        const QDeadlineTimer deadline(LockWaitMs);
        while (!(m_locked = ::flock(m_fd, LOCK_EX | LOCK_NB) == 0)) {
            if ((errno != EWOULDBLOCK && errno != EINTR) || deadline.hasExpired()) {
                return;
            }
            QThread::msleep(LockPollMs);
        }
    }
    ~StoreLock()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    StoreLock(const StoreLock &) = delete;
    StoreLock &operator=(const StoreLock &) = delete;

    bool locked() const { return m_locked; }

private:
    int m_fd = -1;
    bool m_locked = false;
};

enum class FileState { Missing, Parsed, Broken, Unreadable };

struct FileContents
{
    FileState state = FileState::Missing;
    SettingsFile file;
    QString fault;
};

FileContents readFile(const QString &path)
{
    FileContents contents;
    QFile file(path);
    if (!file.exists()) {
        return contents;
    }
    contents.state = FileState::Unreadable;
    if (!file.open(QIODevice::ReadOnly)) {
        return contents;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        return contents;
    }
    if (auto parsed = SettingsFile::parse(bytes, &contents.fault)) {
        contents.state = FileState::Parsed;
        contents.file = std::move(*parsed);
    } else {
        contents.state = FileState::Broken;
    }
    return contents;
}

// Renames a file that cannot be parsed to "<file>.broken-<date>-<time>" so that nothing in it is
// lost. The caller holds the lock.
bool keepAside(const QString &path, const QString &fault)
{
    const QString base = path + QStringLiteral(".broken-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString backup = base;
    for (int n = 2; QFileInfo::exists(backup); ++n) {
        backup = base + QStringLiteral("-%1").arg(n);
    }
    if (!QFile::rename(path, backup)) {
        qWarning("Settings file %s cannot be read (%s) nor renamed aside",
                 qUtf8Printable(QDir::toNativeSeparators(path)), qUtf8Printable(fault));
        return false;
    }
    qWarning("Settings file %s cannot be read (%s); it was kept as %s and the settings start anew",
             qUtf8Printable(QDir::toNativeSeparators(path)), qUtf8Printable(fault),
             qUtf8Printable(QDir::toNativeSeparators(backup)));
    store().backup = backup;
    return true;
}

// The file as it is now on disk, under the lock: a broken file is renamed aside and counts as
// missing. Nothing when the file cannot be read or renamed.
std::optional<FileContents> loadLocked(const QString &path)
{
    FileContents contents = readFile(path);
    if (contents.state == FileState::Broken) {
        if (!keepAside(path, contents.fault)) {
            return std::nullopt;
        }
        return FileContents{};
    }
    if (contents.state == FileState::Unreadable) {
        return std::nullopt;
    }
    return contents;
}

bool saveLocked(const QString &path, const SettingsFile &file)
{
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) {
        return false;
    }
    const QByteArray bytes = file.serialise();
    if (out.write(bytes) != bytes.size()) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

// The value as the file holds it now. Reads need no lock: a write replaces the file in one
// rename. Only a broken file takes the lock, to rename it aside.
std::optional<RegValue> currentValue(const QString &name)
{
    if (!store().open) {
        return std::nullopt;
    }
    const QString &path = store().path;
    FileContents contents = readFile(path);
    if (contents.state == FileState::Broken) {
        StoreLock lock(path);
        if (!lock.locked()) {
            return std::nullopt;
        }
        const auto reloaded = loadLocked(path);
        return reloaded ? reloaded->file.value(key(), name) : std::nullopt;
    }
    return contents.file.value(key(), name);
}

void writeValue(const QString &name, const RegValue &value)
{
    if (!store().open) {
        throw setFailure(name);
    }
    const QString &path = store().path;
    StoreLock lock(path);
    if (!lock.locked()) {
        throw setFailure(name);
    }
    auto contents = loadLocked(path);
    if (!contents) {
        throw setFailure(name);
    }
    if (contents->state == FileState::Parsed && contents->file.value(key(), name) == value) {
        return;
    }
    if (!contents->file.setValue(key(), name, value) || !saveLocked(path, contents->file)) {
        throw setFailure(name);
    }
}

// The values start-up reads, in the order it reads (and, when missing, writes) them.
struct StartupValue
{
    const char *name;
    int ProgramSettings::*integer; // or
    QString ProgramSettings::*text;
    // Read when there, else the default for the run; never written back.
    bool optional = false;
};

const StartupValue StartupValues[] = {
    {"UiLang", &ProgramSettings::UiLang, nullptr},
    {"FromLang", &ProgramSettings::FromLang, nullptr},
    {"ToLang", &ProgramSettings::ToLang, nullptr},
    {"Hotkey", nullptr, &ProgramSettings::Hotkey},
    {"RequestTimeout", &ProgramSettings::RequestTimeout, nullptr, true},
    {"SelectionHotkey", nullptr, &ProgramSettings::SelectionHotkey, true},
};

ProgramSettings defaultSettings(quint32 userLocale)
{
    ProgramSettings defaults;
    defaults.UiLang = LanguageFromLocale(userLocale);
    defaults.FromLang = defaults.UiLang;
    defaults.ToLang = 1;
    defaults.Hotkey = QStringLiteral("Ctrl+O");
    return defaults;
}

} // namespace

QString SettingsFilePath()
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (config.isEmpty()) {
        return {};
    }
    return config + QStringLiteral("/Tavrel/Lexorant.reg");
}

bool OpenSettings()
{
    try {
        const QString path = SettingsFilePath();
        if (path.isEmpty()) {
            return false;
        }
        // The usual start: the file is there and whole, and its folder takes writes. Reading needs
        // no lock, and taking one costs a sync to disk, which at start-up is felt.
        const FileContents current = readFile(path);
        if (current.state == FileState::Parsed && current.file.hasSection(key()) &&
            QFileInfo(QFileInfo(path).absolutePath()).isWritable()) {
            store().open = true;
            store().path = path;
            return true;
        }
        StoreLock lock(path);
        if (!lock.locked()) {
            return false;
        }
        auto contents = loadLocked(path);
        if (!contents) {
            return false;
        }
        if (contents->state != FileState::Parsed || !contents->file.hasSection(key())) {
            contents->file.addSection(key());
            if (!saveLocked(path, contents->file)) {
                return false;
            }
        }
        store().open = true;
        store().path = path;
        return true;
    } catch (...) {
        return false;
    }
}

int ReadSettingInteger(const QString &name)
{
    return IntegerFromValue(currentValue(name), name);
}

QString ReadSettingString(const QString &name)
{
    return TextFromValue(currentValue(name), name);
}

void WriteSettingInteger(const QString &name, int value)
{
    writeValue(name, DwordValue(static_cast<quint32>(value)));
}

void WriteSettingString(const QString &name, const QString &value)
{
    writeValue(name, TextValue(value));
}

void CloseSettings()
{
    store().open = false;
    store().path.clear();
}

bool SettingsWritable()
{
    return store().open;
}

QString SettingsBackupPath()
{
    return store().backup;
}

ProgramSettings &Settings()
{
    static ProgramSettings settings;
    return settings;
}

const QString DefaultSelectionHotkey = QStringLiteral("Ctrl+Alt+E");

ProgramSettings ReadStartupSettings(quint32 userLocale)
{
    const ProgramSettings defaults = defaultSettings(userLocale);
    ProgramSettings settings = defaults;
    settings.StoreOpen = OpenSettings();
    if (!settings.StoreOpen) {
        qWarning("Settings file %s can be neither opened nor created; default settings are used",
                 qUtf8Printable(QDir::toNativeSeparators(SettingsFilePath())));
        return settings;
    }
    for (const StartupValue &entry : StartupValues) {
        const QString name = QLatin1String(entry.name);
        try {
            if (entry.integer != nullptr) {
                try {
                    settings.*entry.integer = ReadSettingInteger(name);
                } catch (const AppError &) {
                    settings.*entry.integer = defaults.*entry.integer;
                    if (!entry.optional)
                        WriteSettingInteger(name, settings.*entry.integer);
                }
            } else {
                QString text;
                try {
                    text = ReadSettingString(name);
                } catch (const AppError &) {
                }
                if (text.isEmpty()) {
                    text = defaults.*entry.text;
                    if (!entry.optional)
                        WriteSettingString(name, text);
                }
                settings.*entry.text = text;
            }
        } catch (const AppError &error) {
            // The default still serves this run; the next start tries again.
            qWarning("%s", qUtf8Printable(error.message()));
        }
    }
    try {
        settings.Endpoint = ReadSettingString(QStringLiteral("Endpoint"));
    } catch (const AppError &) {
    }
    return settings;
}
