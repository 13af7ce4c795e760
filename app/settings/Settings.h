// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>

// The settings store: one key of typed values, kept in SettingsFilePath() in the text format of
// registry exports (see SettingsFile). Every read reads the file as it is now; every write
// changes one value under a lock file and replaces the whole file atomically, so two running
// copies never lose each other's values and a crash never leaves half a file. A file that cannot
// be parsed is renamed aside (never deleted) and the store starts empty.
//
// The routines belong to the UI thread. Errors are AppError with these messages:
//   "Failed to get data for '<name>'"  an integer value that is missing or longer than 4 bytes
//   "Invalid data type for '<name>'"   an integer that is not a REG_DWORD, a text that is not
//                                      REG_SZ or REG_EXPAND_SZ
//   "Failed to set data for '<name>'"  a write that did not reach the disk, or no open store

// The key that holds the program's values.
extern const char *const SettingsKey;

// $XDG_CONFIG_HOME/Tavrel/Lexorant.reg (the generic configuration folder of QStandardPaths).
QString SettingsFilePath();

// Opens the store, creating its folder, file and key when missing. False when they can be
// neither opened nor created (for instance a read-only configuration folder); never throws.
bool OpenSettings();
// The integer stored under name. Throws as listed above; with no open store every read fails as
// for a missing value.
int ReadSettingInteger(const QString &name);
// The text stored under name, up to its first zero character; REG_EXPAND_SZ is not expanded. A
// missing value (or no open store) gives the empty text.
QString ReadSettingString(const QString &name);
// Store value under name as REG_DWORD / REG_SZ, replacing whatever was there.
void WriteSettingInteger(const QString &name, int value);
void WriteSettingString(const QString &name, const QString &value);
// Closes the store; never throws. Later writes fail until the next OpenSettings.
void CloseSettings();

// True while the store is open. Code that writes during the run (the main window's close
// handler, the Set Hotkey dialog) checks this first and skips its writes when it is false: the
// store could not be opened at start-up and the run uses default settings.
bool SettingsWritable();

// The backup a broken settings file was renamed to during this run, or the empty text. The
// window may tell the user about it.
QString SettingsBackupPath();

// The selection hotkey when "SelectionHotkey" holds no text.
extern const QString DefaultSelectionHotkey;

// The program-wide settings of the run.
struct ProgramSettings
{
    int UiLang = 0;
    int FromLang = 0;
    int ToLang = 0;
    QString Hotkey;
    QString SelectionHotkey = DefaultSelectionHotkey; // translates the selection
    QString Endpoint;        // optional text value "Endpoint"; empty: the build-time endpoint
    int RequestTimeout = 30; // optional "RequestTimeout": seconds a request of up to 10,000
                             // characters may take, as many again per further 10,000
    bool StoreOpen = false;  // the store was opened at start-up
};

// The one instance, used from the UI thread only.
ProgramSettings &Settings();

// Opens the store and reads the start-up values with their defaults; the caller assigns the
// result:  Settings() = ReadStartupSettings(UserLocaleId());
//   "UiLang", "FromLang"  integers, default LanguageFromLocale(userLocale)
//   "ToLang"              integer, default 1
//   "Hotkey"              text, default "Ctrl+O" (also for an empty text)
//   "RequestTimeout"      integer, default 30; optional: read, never written back
//   "SelectionHotkey"     text, DefaultSelectionHotkey (also for an empty text); optional
// Each value that cannot be read takes its default, which is written back at once (an optional
// one's is not), in the order above. Stored values are used as they are: no range check.
// "Endpoint" is read but never written. A first run thus writes four values and no more;
// "SelectionHotkey" is written only when the user sets it. When the store cannot be opened the
// defaults are used and StoreOpen is false. Never throws: a default that cannot be written back is
// still used for the run.
ProgramSettings ReadStartupSettings(quint32 userLocale);
