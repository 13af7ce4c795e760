// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/TFrmLogo.h"

#include "app/Application.h"
#include "app/Website.h"
#include "app/settings/Settings.h"
#include "languages/Messages.h"
#include "languages/StringTable.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QShowEvent>

// Builds the About box and runs it modally. The constructor makes the controls and their layout,
// leaving most lines empty; FormShow then fills them in the interface language when the program
// shows the box. OK ends the dialog through accept, while a click on the website label comes in
// through the event filter. This pointer is a QPointer, so it empties itself when the box is
// deleted.
QPointer<TFrmLogo> FrmLogo;

namespace {

const QString Title = QStringLiteral("Lexorant " LEXORANT_VERSION);
const QString Copyright = QStringLiteral("Copyright \u00a9 2026 Tavrel");
// The width of the box's lines of text; longer ones wrap.
constexpr int TextWidth = 400;
constexpr int IconSize = 64;

QFont tahoma(int pixelSize, bool bold = false)
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

QLabel *label(QWidget *parent, const char *name, const QString &text, const QFont &font,
              const QColor &colour)
{
    auto *result = new QLabel(text, parent);
    result->setObjectName(QString::fromLatin1(name));
    result->setFont(font);
    // Plain text keeps Qt from reading a loaded string that looks like markup as rich text.
    result->setTextFormat(Qt::PlainText);
    QPalette palette = result->palette();
    palette.setColor(QPalette::WindowText, colour);
    result->setPalette(palette);
    return result;
}

// A line of the box that wraps at the text width.
QLabel *line(QWidget *parent, const char *name)
{
    QLabel *result = label(parent, name, QString(), parent->font(),
                           parent->palette().color(QPalette::WindowText));
    result->setWordWrap(true);
    result->setFixedWidth(TextWidth);
    return result;
}

} // namespace

TFrmLogo::TFrmLogo(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmLogo"));
    // With this attribute exec deletes the box as it returns, so the box has to live on the heap
    // and must not be touched after exec.
    setAttribute(Qt::WA_DeleteOnClose);
    // A title bar without buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral("About"));
    // Set before createControls, which copies the box's font into the labels it makes.
    setFont(tahoma(12));
    setLayoutDirection(Qt::LeftToRight);
    createControls();
}

void TFrmLogo::Open(QWidget *parent)
{
    FrmLogo = new TFrmLogo(parent);
    FrmLogo->exec();
}

void TFrmLogo::createControls()
{
    const QColor text = palette().color(QPalette::WindowText);

    IconLabel = new QLabel(this);
    IconLabel->setObjectName(QStringLiteral("IconLabel"));
    IconLabel->setPixmap(QApplication::windowIcon().pixmap(IconSize, IconSize));
    IconLabel->setFixedSize(IconSize, IconSize);

    // The grey copy lies under the dark one, one pixel to the left: a thin edge on each letter.
    auto *title = new QWidget(this);
    title->setObjectName(QStringLiteral("TitleBox"));
    // Siblings stack in the order they are made, so the grey copy has to come first to lie
    // underneath.
    VerLabel2 = label(title, "VerLabel2", Title, tahoma(19, true), Qt::gray);
    VerLabel1 = label(title, "VerLabel1", Title, tahoma(19, true), text);
    VerLabel1->setAttribute(Qt::WA_TranslucentBackground);
    // No layout manages these two labels, so they are sized and placed by hand.
    VerLabel2->adjustSize();
    VerLabel1->adjustSize();
    VerLabel2->move(0, 0);
    VerLabel1->move(1, 0);
    // The extra pixel makes room for the shift: a 200 pixel title covers 1 to 200 in the dark
    // copy, 0 to 199 in the grey one.
    title->setFixedSize(VerLabel1->width() + 1, VerLabel1->height());

    VersionLabel = line(this, "VersionLabel");
    AboutLabel = line(this, "AboutLabel");
    EngineLabel = line(this, "EngineLabel");
    LicenceLabel = line(this, "LicenceLabel");
    IconsLabel = line(this, "IconsLabel");
    CopyLabel = label(this, "CopyLabel", Copyright, font(), text);

    WebLabel = label(this, "WebLabel", QStringLiteral("Website"), font(), text);
    QFont link = font();
    link.setUnderline(true);
    WebLinkLabel = label(this, "WebLinkLabel", QString(), link, Qt::blue);
    WebLinkLabel->setCursor(Qt::PointingHandCursor);
    // QLabel has no clicked signal for plain text, so eventFilter watches for the mouse release.
    WebLinkLabel->installEventFilter(this);

    OkBtn = new QPushButton(QStringLiteral("OK"), this);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    OkBtn->setMinimumSize(93, 25);
    OkBtn->setDefault(true);
    connect(OkBtn, &QPushButton::clicked, this, [this] { OkBtnClick(); });

    auto *website = new QHBoxLayout;
    website->setSpacing(8);
    website->addWidget(WebLabel);
    website->addWidget(WebLinkLabel);
    website->addStretch();

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(20, 16, 20, 16);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(6);
    int row = 0;
    // The icon spans the rows of the title, the version, the about line and the first spacer.
    grid->addWidget(IconLabel, row, 0, 4, 1, Qt::AlignTop);
    grid->addWidget(title, row++, 1);
    grid->addWidget(VersionLabel, row++, 1);
    grid->addWidget(AboutLabel, row++, 1);
    grid->addItem(new QSpacerItem(0, 6), row++, 1);
    grid->addWidget(EngineLabel, row++, 1);
    grid->addWidget(LicenceLabel, row++, 1);
    grid->addWidget(CopyLabel, row++, 1);
    grid->addWidget(IconsLabel, row++, 1);
    grid->addLayout(website, row++, 1);
    grid->addItem(new QSpacerItem(0, 8), row++, 1);
    grid->addWidget(OkBtn, row++, 0, 1, 2, Qt::AlignRight);
    // The box follows its layout's size hint, so it grows or shrinks when FormShow puts in texts
    // of another length, and the user cannot resize it.
    grid->setSizeConstraint(QLayout::SetFixedSize);
}

void TFrmLogo::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance on restoring a minimised
    // window; the texts are already in place then.
    if (event->spontaneous())
        return;
    FormShow();
    OkBtn->setFocus();
}

void TFrmLogo::FormShow()
{
    const int k = Settings().UiLang;
    // Each language has its own block of 1000 text numbers: for language 2 the window title is
    // text 2111.
    const int base = 1000 * k;
    setWindowTitle(LoadText(base + 111));
    WebLabel->setText(LoadText(base + 110));
    OkBtn->setText(LoadText(base + 122));
    VersionLabel->setText(
        FillPlaceholders(LoadText(base + 340), {QStringLiteral(LEXORANT_VERSION)}));
    AboutLabel->setText(LoadText(base + 341));
    EngineLabel->setText(LoadText(base + 342));
    LicenceLabel->setText(LoadText(base + 343));
    IconsLabel->setText(LoadText(base + 344));
    // Until the project has a website of its own, the link leads to the documentation.
    WebLinkLabel->setText(WebsiteAddress().isEmpty() ? LoadText(base + 345) : WebsiteAddress());
    WebLinkLabel->setToolTip(WebsiteUrl().toDisplayString());
}

void TFrmLogo::OkBtnClick()
{
    accept();
}

void TFrmLogo::WebLinkLabelClick()
{
    // The call comes from an event filter, and Qt does not support exceptions passing through its
    // event loop, so the error is shown here.
    try {
        OpenWebsite();
    } catch (const AppError &error) {
        Application::showError(error.message());
    }
}

bool TFrmLogo::eventFilter(QObject *watched, QEvent *event)
{
    // Qt sends the release to the label that took the press even when the pointer has left it, so
    // the rect test lets the user cancel by dragging away.
    if (watched == WebLinkLabel && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton &&
        WebLinkLabel->rect().contains(static_cast<QMouseEvent *>(event)->position().toPoint())) {
        WebLinkLabelClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
