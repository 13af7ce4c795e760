// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/TFrmLogo.h"

#include "app/Website.h"
#include "app/settings/Settings.h"
#include "languages/StringTable.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QShowEvent>

QPointer<TFrmLogo> FrmLogo;

namespace {

const QString Title = QStringLiteral("Lexorant " LEXORANT_VERSION);
const QString Notice =
    QStringLiteral("Copyright \u00a9 2026 Tavrel. Free software: GPL 3 or later.");

QFont tahoma(int pixelSize, bool bold = false)
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

QLabel *label(QWidget *parent, const char *name, const QString &text, const QFont &font,
              const QColor &colour, QPoint place)
{
    auto *result = new QLabel(text, parent);
    result->setObjectName(QString::fromLatin1(name));
    result->setFont(font);
    QPalette palette = result->palette();
    palette.setColor(QPalette::WindowText, colour);
    result->setPalette(palette);
    result->move(place);
    result->adjustSize();
    return result;
}

} // namespace

TFrmLogo::TFrmLogo(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmLogo"));
    setAttribute(Qt::WA_DeleteOnClose);
    // A title bar without buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral("About"));
    setFont(tahoma(12));
    setLayoutDirection(Qt::LeftToRight);
    setFixedSize(344, 168);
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
    // The grey copy lies under the dark one, one pixel to the left: a thin edge on each letter.
    VerLabel2 = label(this, "VerLabel2", Title, tahoma(19, true), Qt::gray, {20, 16});
    VerLabel1 = label(this, "VerLabel1", Title, tahoma(19, true), text, {21, 16});
    VerLabel1->setAttribute(Qt::WA_TranslucentBackground);

    WebLabel = label(this, "WebLabel", QStringLiteral("Website"), font(), text, {20, 118});

    QFont link = tahoma(12);
    link.setUnderline(true);
    WebLinkLabel = label(this, "WebLinkLabel", WebsiteAddress(), link, Qt::blue, {99, 118});
    WebLinkLabel->setCursor(Qt::PointingHandCursor);
    WebLinkLabel->installEventFilter(this);

    CopyLabel = label(this, "CopyLabel", Notice, tahoma(13), text, {20, 138});

    OkBtn = new QPushButton(QStringLiteral("OK"), this);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    OkBtn->setGeometry(243, 8, 93, 25);
    OkBtn->setDefault(true);
    connect(OkBtn, &QPushButton::clicked, this, [this] { OkBtnClick(); });
}

void TFrmLogo::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    FormShow();
    OkBtn->setFocus();
}

void TFrmLogo::FormShow()
{
    const int base = 1000 * Settings().UiLang;
    setWindowTitle(LoadText(base + 111));
    WebLabel->setText(LoadText(base + 110));
    WebLabel->adjustSize();
    OkBtn->setText(LoadText(base + 122));
}

void TFrmLogo::OkBtnClick()
{
    accept();
}

void TFrmLogo::WebLinkLabelClick()
{
    OpenWebsite();
}

bool TFrmLogo::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == WebLinkLabel && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton &&
        WebLinkLabel->rect().contains(static_cast<QMouseEvent *>(event)->position().toPoint())) {
        WebLinkLabelClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
