// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/window/Deferred.h"
#include "languages/ImageList.h"

#include <QMainWindow>
#include <QStringList>

class InterfaceLanguageItems;
class LanguagePicker;
class LanguagesMenu;
class PaneFontDialog;
class PanePrintDialog;
class QAction;
class QFrame;
class QLabel;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class TextFileDialog;
class TranslationRoad;
class TranslationServices;
class TrayIcon;
class HotkeyTray;
class ListenButton;
class SelectionPopup;

// The main window: the source pane Memo1 with its picker and tools above, the translation pane
// Memo2 with its picker and tools below, the Translate button and a status line at the bottom,
// the main menu and the tray's popup menu. Every control the design names is a public member
// with that name as its objectName.
class TFrmMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit TFrmMain(QWidget *parent = nullptr);
    ~TFrmMain() override;

    // Life cycle.
    void FormCreate();
    void FormShow();
    void FormResize();
    // Writes the interface, source and target languages; throws AppError when a write fails
    // (closing shows the message and goes on).
    void FormClose();
    void FormDestroy();

    // Menus and the Translate button.
    void TransBtnClick();
    void N101Click();
    void N102Click();
    void N301Click();
    void N303Click();
    void N403Click();
    void N404Click();

    // Pane tools: the pane-tools code fills these.
    void OpenBtn1Click();
    void SaveBtn1Click();
    void SaveBtn2Click();
    void NewBtn1Click();
    void NewBtn2Click();
    void CutBtn1Click();
    void CutBtn2Click();
    void CopyBtn1Click();
    void CopyBtn2Click();
    void PasteBtn1Click();
    void PasteBtn2Click();
    void UndoBtn1Click();
    void UndoBtn2Click();
    void FontBtn1Click();
    void FontBtn2Click();
    void PrintBtn1Click();
    void PrintBtn2Click();

    // Language selection.
    void LangComboBox1Change();
    void LangComboBox2Change();
    void ExchangeBtnClick();
    void LangMenuClick(int source, int target);

    // Interface language: tag is the chosen item's LanguageIndex.
    void UiChangeProc(int tag);
    void ApplyUiLanguage(int k);

    // Tray popup and hotkey: the hotkey and tray code fills these.
    void TrayIcon1Click();
    void P2Click();
    void P3Click();
    void P5Click();
    void P6Click();
    void WMHotKey(int id);

    // The interface language in force.
    int uiLang() const;
    // The status line at the left of the bottom panel.
    QLabel *statusLine() const { return m_status; }
    InterfaceLanguageItems *uiLanguageItems() const { return m_uiItems; }
    // The upper pane's part of the height the panes share, as the splitter set it; below 0 while
    // the panes keep the laid-out half each.
    double upperShare() const { return m_upperShare; }
    LanguagesMenu *languagesMenu() const { return m_languagesMenu; }
    const ImageList &images() const { return ImageList1; }
    // The global hotkey and the hiding into the notification area. Like the selection hotkey,
    // made once the window's first frame is out (at once for a window that starts hidden), or
    // when first asked for.
    HotkeyTray *hotkeyTray();
    // The selection hotkey and its translation popup.
    SelectionPopup *selectionPopup();
    // The online services: their dialog, routing, the target picker's marks, the language hint.
    TranslationServices *translationServices() const { return m_services; }

    // Main menu.
    QMenuBar *MainMenu1;
    QMenu *N1;
    QAction *N101;
    QAction *S101;
    QAction *N102;
    QMenu *N2;
    QMenu *N3;
    QAction *N301;
    QAction *N303; // Set selection hotkey
    QMenu *N302;
    QMenu *N4;
    QAction *N403;
    QAction *N404;

    // Notification-area icon and its popup.
    TrayIcon *TrayIcon1 = nullptr;
    QMenu *PopupMenu1;
    QAction *P2;
    QAction *S1;
    QAction *P3;
    QMenu *P4;
    QAction *S2;
    QAction *P5;
    QAction *P6;

    // Client area.
    QFrame *Panel1;
    LanguagePicker *LangComboBox1;
    QToolButton *ExchangeBtn;
    QFrame *Panel4;
    QToolButton *OpenBtn1;
    QToolButton *SaveBtn1;
    QToolButton *NewBtn1;
    QToolButton *CutBtn1;
    QToolButton *CopyBtn1;
    QToolButton *PasteBtn1;
    QToolButton *UndoBtn1;
    QToolButton *FontBtn1;
    QToolButton *PrintBtn1;
    ListenButton *ListenBtn1; // left of Panel4
    QPlainTextEdit *Memo1;
    QFrame *Panel2 = nullptr;
    LanguagePicker *LangComboBox2;
    QFrame *Panel5;
    QToolButton *SaveBtn2;
    QToolButton *NewBtn2;
    QToolButton *CutBtn2;
    QToolButton *CopyBtn2;
    QToolButton *PasteBtn2;
    QToolButton *UndoBtn2;
    QToolButton *FontBtn2;
    QToolButton *PrintBtn2;
    ListenButton *ListenBtn2; // left of Panel5
    QPlainTextEdit *Memo2;
    QFrame *Panel3;
    QPushButton *TransBtn;

    // Dialogs of the pane tools, shared by both panes; each is made when it is first used.
    Deferred<TextFileDialog> OpenTextFileDialog1;
    Deferred<TextFileDialog> SaveTextFileDialog1;
    Deferred<PaneFontDialog> FontDialog1;
    Deferred<PanePrintDialog> PrintDialog1;

    ImageList ImageList1;
    // The 18 encoding names in the interface language, for the text-file dialogs.
    QStringList EncodingNames;

signals:
    // The window was closed (its languages stored): the program ends.
    void closed();
    // ApplyUiLanguage() has refilled EncodingNames.
    void encodingNamesChanged(const QStringList &names);
    // ApplyUiLanguage() has applied interface language k.
    void uiLanguageApplied(int k);

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The font the window was designed with, used where it is installed.
    static const QString DesignFont;
    // The file dialogs' filter in interface language k.
    static QString TextFileFilter(int k);

    // TFrmMainControls.cpp: making the controls and connecting them.
    void createMenus();
    void createTrayPopup();
    void createPanels();
    void createToolStrips();
    void createPanes();
    void createDialogs();
    TextFileDialog *makeTextFileDialog(int acceptMode, const char *name);
    void setFocusOrder();
    void connectSignals();
    QToolButton *toolButton(QWidget *strip, const char *name, int index, int image);

    void placeExchangeButton();
    // Puts a message (in English, as the program makes it) into the status line in the interface
    // language; the empty text clears the line.
    void showStatus(const QString &english);
    // The hotkeys and the tray icon: each talks to the X server, which the first frame need not
    // wait for.
    void startDesktopParts();
    void registerHotkey();
    void createSelectionPopup();
    void createListenButtons();
    void setReadingOrder(QPlainTextEdit *pane, int languageIndex);
    void keepMinimumFrameSize();
    void centreOnScreen();

    QWidget *m_client = nullptr;
    QLabel *m_status;
    InterfaceLanguageItems *m_uiItems;
    LanguagesMenu *m_languagesMenu;
    TranslationRoad *m_road = nullptr;
    TranslationServices *m_services = nullptr;
    HotkeyTray *m_hotkeyTray = nullptr;
    SelectionPopup *m_selectionPopup = nullptr;
    bool m_shownOnce = false;
    bool m_desktopPartsStarted = false;
    bool m_desktopPartsQueued = false;
    // The splitter between the panes: the upper pane's part of the free height (below 0: half),
    // and where the bar was grabbed while it is dragged (-1: not dragged).
    bool dragSplitter(QEvent *event);
    double m_upperShare = -1;
    int m_splitGrab = -1;
};

// The main window while it exists.
extern TFrmMain *FrmMain;
