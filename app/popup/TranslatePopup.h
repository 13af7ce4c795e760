// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFrame>

class ListenButton;
class QLabel;
class QTextEdit;
class QToolButton;

// The selection's translation next to the mouse pointer: a small frameless window that never
// takes the keyboard focus, on top of the other windows. It shows the language pair, the
// translation (sized to it up to a limit, scrollable beyond), a line for progress, failures and
// messages, the service that translated, and buttons to copy the translation, swap the pair,
// open both texts in the main window, listen to the translation and close. It follows the
// interface language; the translation reads right to left for a right-to-left target language.
class TranslatePopup : public QFrame
{
    Q_OBJECT
public:
    explicit TranslatePopup(QWidget *parent = nullptr);

    // The widest and highest the translation gets before it scrolls.
    static constexpr int MaxTextWidth = 440;
    static constexpr int MaxTextHeight = 260;
    static constexpr int MinTextWidth = 240;

    // A new translation of source from language from to language to (LanguageIndex) begins.
    void startWork(const QString &source, int from, int to);
    void showProgress(int done, int total);
    void showTranslation(const QString &translation, const QString &service);
    // The translation failed (cause in words); translated is what came before the failure.
    void showFailure(const QString &cause, const QString &translated);
    // Nothing to translate: text says why.
    void showMessage(const QString &text);

    // Shows the popup, sized to its contents, next to the pointer, inside the pointer's screen,
    // without activating it.
    void showNear(QPoint pointer);

    // Copies the translation to the clipboard.
    void CopyBtnClick();

    QString source() const { return m_source; }
    QString translation() const { return m_translation; }
    int from() const { return m_from; }
    int to() const { return m_to; }
    bool isWorking() const { return m_working; }
    // The line that shows progress, failures and messages.
    QString statusText() const;

    QLabel *PairLabel;
    QTextEdit *TranslationView;
    QLabel *StatusLabel;
    QLabel *ServiceLabel;
    QToolButton *CopyBtn;
    QToolButton *SwapBtn;
    QToolButton *OpenBtn;
    ListenButton *ListenBtn;
    QToolButton *CloseBtn;

signals:
    void swapRequested();
    void openRequested();
    void closeRequested();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void createControls();
    void applyTexts();
    void setText(const QString &text);
    void setStatus(const QString &text);
    void fitToText();

    QString m_source;
    QString m_translation;
    int m_from = 1;
    int m_to = 1;
    bool m_working = false;
};
