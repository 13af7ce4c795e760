// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/popup/TranslatePopup.h"

#include "app/Application.h"
#include "app/popup/PopupPlacement.h"
#include "app/settings/LocaleRules.h"
#include "app/settings/Settings.h"
#include "app/speech/ListenButton.h"
#include "app/window/TranslationRoad.h"
#include "languages/ImageList.h"
#include "languages/StringTable.h"

#include <QClipboard>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr int ButtonSize = 23;
// Interface texts of the popup.
constexpr int CopyText = 117;
constexpr int TranslatingText = 127;
constexpr int OpenInWindowText = 477;
constexpr int FailedText = 479;
constexpr int ServiceText = 480;
constexpr int SwapText = 481;
constexpr int CloseText = 483;

// Interface texts lie in blocks of 1000 for each language: with UiLang 2, text 127 is loaded as
// 2127.
QString UiText(int n)
{
    return LoadText(1000 * Settings().UiLang + n);
}

// Makes one of the popup's small flat buttons, owned by parent. Without focus, a click on it
// leaves the keyboard where it was.
QToolButton *Button(QWidget *parent, const char *name, const QIcon &icon)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(ButtonSize, ButtonSize);
    button->setIcon(icon);
    return button;
}
} // namespace

// The flags keep the window manager out: it neither decorates nor places the popup, which is why
// showNear() works out the position itself.
TranslatePopup::TranslatePopup(QWidget *parent)
    : QFrame(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                         Qt::X11BypassWindowManagerHint | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("TranslatePopup"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Closing the popup while the main window is hidden must not count as closing the last window
    // and end the program.
    setAttribute(Qt::WA_QuitOnClose, false);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::Box);
    // The arrangement of the controls stays the same under a right-to-left interface; applyTexts()
    // and startWork() set the direction of the status line and the translation separately.
    setLayoutDirection(Qt::LeftToRight);
    setAutoFillBackground(true);
    createControls();
}

// Builds three parts from top to bottom: the pair with the close button, the translation with the
// status line, and the buttons with the service name. The controls are children of the popup,
// which deletes them.
void TranslatePopup::createControls()
{
    const ImageList images;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setSpacing(3);

    auto *top = new QHBoxLayout;
    PairLabel = new QLabel(this);
    PairLabel->setObjectName(QStringLiteral("PairLabel"));
    PairLabel->setTextFormat(Qt::PlainText);
    QFont bold = PairLabel->font();
    bold.setBold(true);
    PairLabel->setFont(bold);
    CloseBtn = Button(this, "CloseBtn", style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    // The stretch gives the label the spare width and so keeps the close button at the right edge.
    top->addWidget(PairLabel, 1);
    top->addWidget(CloseBtn);
    layout->addLayout(top);

    TranslationView = new QTextEdit(this);
    TranslationView->setObjectName(QStringLiteral("TranslationView"));
    TranslationView->setReadOnly(true);
    TranslationView->setAcceptRichText(false);
    TranslationView->setFocusPolicy(Qt::NoFocus);
    TranslationView->setFrameShape(QFrame::NoFrame);
    // Lines wrap at the view's width, so there is nothing to scroll sideways.
    TranslationView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    TranslationView->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    TranslationView->setLineWrapMode(QTextEdit::WidgetWidth);
    layout->addWidget(TranslationView);

    StatusLabel = new QLabel(this);
    StatusLabel->setObjectName(QStringLiteral("StatusLabel"));
    // Plain text, so that a failure's words containing something like a tag are shown as they are.
    StatusLabel->setTextFormat(Qt::PlainText);
    StatusLabel->setWordWrap(true);
    layout->addWidget(StatusLabel);

    auto *bottom = new QHBoxLayout;
    bottom->setSpacing(0);
    CopyBtn = Button(this, "CopyBtn", images.icon(ImageList::Copy));
    SwapBtn = Button(this, "SwapBtn", images.icon(ImageList::Swap));
    OpenBtn = Button(this, "OpenBtn", images.icon(ImageList::Open));
    // The two functions read the members when they are called, so the button follows the current
    // translation and language. Code that changes m_translation calls refresh() afterwards.
    ListenBtn = new ListenButton([this] { return m_translation; }, [this] { return m_to; }, this);
    ListenBtn->setObjectName(QStringLiteral("ListenBtn"));
    ServiceLabel = new QLabel(this);
    ServiceLabel->setObjectName(QStringLiteral("ServiceLabel"));
    ServiceLabel->setTextFormat(Qt::PlainText);
    QFont small = ServiceLabel->font();
    // A little smaller than the normal font: 10 points become 8.5.
    small.setPointSizeF(small.pointSizeF() * 0.85);
    ServiceLabel->setFont(small);
    QPalette grey = ServiceLabel->palette();
    grey.setColor(QPalette::WindowText, grey.color(QPalette::PlaceholderText));
    ServiceLabel->setPalette(grey);
    for (QToolButton *button : {CopyBtn, SwapBtn, OpenBtn, static_cast<QToolButton *>(ListenBtn)})
        bottom->addWidget(button);
    bottom->addSpacing(8);
    bottom->addWidget(ServiceLabel, 1);
    layout->addLayout(bottom);

    // Copying needs nothing but the popup's own text and is done here; the other buttons only send
    // signals, which SelectionPopup acts on.
    connect(CopyBtn, &QToolButton::clicked, this, Guarded([this] { CopyBtnClick(); }));
    connect(SwapBtn, &QToolButton::clicked, this, &TranslatePopup::swapRequested);
    connect(OpenBtn, &QToolButton::clicked, this, &TranslatePopup::openRequested);
    connect(CloseBtn, &QToolButton::clicked, this, &TranslatePopup::closeRequested);
}

void TranslatePopup::applyTexts()
{
    const int ui = Settings().UiLang;
    // Language names use the language number as text number: interface language 2 and source
    // language 5 give 2005.
    PairLabel->setText(QStringLiteral("%1 \u2192 %2")
                           .arg(LoadText(1000 * ui + m_from), LoadText(1000 * ui + m_to)));
    CopyBtn->setToolTip(UiText(CopyText));
    SwapBtn->setToolTip(UiText(SwapText));
    OpenBtn->setToolTip(UiText(OpenInWindowText));
    CloseBtn->setToolTip(UiText(CloseText));
    // The status line and the service line are in the interface language's direction.
    const Qt::LayoutDirection ui_direction =
        IsRightToLeftLanguage(ui) ? Qt::RightToLeft : Qt::LeftToRight;
    StatusLabel->setLayoutDirection(ui_direction);
    // AlignLeading follows the direction set above: the left edge, or the right one in a
    // right-to-left interface.
    StatusLabel->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    ListenBtn->refresh();
}

// Clears the previous translation at once, so that it can't be copied or heard under the new pair.
// Swap and open stay usable while the job runs, as both need only the source and the pair.
void TranslatePopup::startWork(const QString &source, int from, int to)
{
    m_source = source;
    m_translation.clear();
    m_from = from;
    m_to = to;
    m_working = true;
    // The translation reads as the target pane would.
    const bool rtl = IsRightToLeftLanguage(to);
    TranslationView->setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    QTextOption option = TranslationView->document()->defaultTextOption();
    option.setTextDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    // AlignAbsolute stops Qt from mirroring the alignment in right-to-left text, where plain
    // AlignRight would end up on the left.
    option.setAlignment(rtl ? Qt::AlignRight | Qt::AlignAbsolute
                            : Qt::AlignLeft | Qt::AlignAbsolute);
    TranslationView->document()->setDefaultTextOption(option);
    setText(QString());
    ServiceLabel->clear();
    applyTexts();
    setStatus(UiText(TranslatingText));
    CopyBtn->setEnabled(false);
    SwapBtn->setEnabled(true);
    OpenBtn->setEnabled(true);
    fitToText();
}

void TranslatePopup::showProgress(int done, int total)
{
    // Progress that comes after the end must not write over the final status.
    if (!m_working)
        return;
    const QString progress = ProgressStatusText(UiText(TranslatingText), done, total);
    setStatus(progress.isEmpty() ? UiText(TranslatingText) : progress);
}

void TranslatePopup::showTranslation(const QString &translation, const QString &service)
{
    // From here on the hotkey pressed again over the same selection closes the popup instead of
    // translating anew.
    m_working = false;
    m_translation = translation;
    setText(translation);
    setStatus(QString());
    ServiceLabel->setText(UiText(ServiceText).arg(service));
    CopyBtn->setEnabled(!translation.isEmpty());
    ListenBtn->refresh();
    fitToText();
}

void TranslatePopup::showFailure(const QString &cause, const QString &translated)
{
    m_working = false;
    // The part translated before the failure is kept, so it can still be copied, heard or opened
    // in the window. The service name stays blank, as startWork() left it.
    m_translation = translated;
    setText(translated);
    setStatus(UiText(FailedText).arg(cause));
    CopyBtn->setEnabled(!translated.isEmpty());
    ListenBtn->refresh();
    fitToText();
}

void TranslatePopup::showMessage(const QString &text)
{
    m_working = false;
    // With an empty source, SelectionPopup takes the swap request as nothing to do.
    m_source.clear();
    m_translation.clear();
    applyTexts();
    // Has to follow applyTexts(), which has just written the language pair into this label.
    PairLabel->setText(QStringLiteral("Lexorant"));
    setText(QString());
    ServiceLabel->clear();
    setStatus(text);
    CopyBtn->setEnabled(false);
    SwapBtn->setEnabled(false);
    OpenBtn->setEnabled(false);
    ListenBtn->refresh();
    fitToText();
}

QString TranslatePopup::statusText() const
{
    return StatusLabel->text();
}

void TranslatePopup::setText(const QString &text)
{
    TranslationView->setPlainText(text);
    // An empty view is hidden rather than shown blank; fitToText() relies on this to tell a
    // message from a translation.
    TranslationView->setVisible(!text.isEmpty());
}

void TranslatePopup::setStatus(const QString &text)
{
    StatusLabel->setText(text);
    StatusLabel->setVisible(!text.isEmpty());
}

// The text's width is that of its longest line, within the limits; its height that of the text
// laid out at that width, up to the limit, beyond which it scrolls. Measured on a document of its
// own: the view lays its document out at its current width. Done once whenever the contents
// change (laying out a long translation takes a while), not again to show the popup.
void TranslatePopup::fitToText()
{
    // isVisibleTo() asks whether the view would show once the popup does. isVisible() would be
    // false for each text set while the popup is still hidden.
    if (!TranslationView->isVisibleTo(this)) {
        // A message alone wraps at the narrowest width of a translation, not at a few words.
        StatusLabel->setFixedWidth(MinTextWidth);
        adjustSize();
        return;
    }
    const QTextDocument *shown = TranslationView->document();
    QTextDocument document;
    document.setDefaultFont(TranslationView->font());
    document.setDefaultTextOption(shown->defaultTextOption());
    document.setDocumentMargin(shown->documentMargin());
    const QString text = TranslationView->toPlainText();
    document.setPlainText(text);
    const int frame = 2 * TranslationView->frameWidth();
    const int margin = int(2 * document.documentMargin()) + frame;
    const QFontMetrics metrics(TranslationView->font());
    int longest = 0;
    for (const QString &line : text.split(QLatin1Char('\n')))
        longest = std::max(longest, metrics.horizontalAdvance(line));
    // With a margin of 8, a longest line of 300 pixels gives 312, one of 50 is raised to 240, and
    // one of 1000 is cut to 440 and wraps.
    int width = std::clamp(longest + margin + 4, MinTextWidth, MaxTextWidth);
    document.setTextWidth(width - margin);
    // The conversion drops the fraction and the 1 makes up for it: a height of 57.6 without a
    // frame gives 58, so the last line isn't cut.
    int height = int(document.size().height()) + frame + 1;
    if (height > MaxTextHeight) {
        const int scrollBar = TranslationView->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        height = MaxTextHeight;
        // The scroll bar gets room of its own, so the text keeps the width it was measured at. The
        // view may thus be wider than MaxTextWidth: 440 and a bar of 16 make 456.
        width += scrollBar;
    }
    TranslationView->setFixedSize(width, height);
    // The status line wraps at the view's width and can't stretch the popup beyond it.
    StatusLabel->setFixedWidth(width);
    adjustSize();
}

void TranslatePopup::showNear(QPoint pointer)
{
    QScreen *screen = QGuiApplication::screenAt(pointer);
    // The point may lie on no screen, for instance in a gap between monitors of different sizes.
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(QPoint(), size());
    // Takes the larger of the wanted and the current size in each direction. On a screen 1920
    // wide, a popup of 300 at pointer x 1900 would end at 2212, so it opens on the left, at 1900 -
    // 12 - 300 = 1588.
    setGeometry(PlacePopup(pointer, sizeHint().expandedTo(size()), area));
    show();
    raise();
}

void TranslatePopup::CopyBtnClick()
{
    // Keeps an empty translation from wiping what the clipboard holds, also when this is called
    // without the button.
    if (m_translation.isEmpty())
        return;
    QGuiApplication::clipboard()->setText(m_translation, QClipboard::Clipboard);
}

void TranslatePopup::keyPressEvent(QKeyEvent *event)
{
    // Applies when the popup itself receives the key. As it doesn't take the focus, Esc normally
    // arrives through the global hotkey of SelectionPopup; both ways lead to its close().
    if (event->key() == Qt::Key_Escape) {
        emit closeRequested();
        return;
    }
    QFrame::keyPressEvent(event);
}
