// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QPointer>

class QLabel;
class QPushButton;

// The About box: the program's icon, its title with a shadow and its version, a line on what it
// is, the translation engine and its data, the licence and copyright, the icons' credit, the
// website link (the documentation while there is no website) and OK. Its lines are in the
// interface language; it reads left to right in every interface language.
class TFrmLogo : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmLogo(QWidget *parent = nullptr);

    // Creates the box over parent, keeps it in FrmLogo and runs it modally; it is gone (and
    // FrmLogo empty) when this returns.
    static void Open(QWidget *parent);

    void FormShow();
    void OkBtnClick();
    void WebLinkLabelClick();

    QLabel *IconLabel;
    QLabel *VerLabel2;
    QLabel *VerLabel1;
    QLabel *VersionLabel;
    QLabel *AboutLabel;
    QLabel *EngineLabel;
    QLabel *LicenceLabel;
    QLabel *IconsLabel;
    QLabel *WebLabel;
    QLabel *WebLinkLabel;
    QLabel *CopyLabel;
    QPushButton *OkBtn;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createControls();
};

// The open About box, empty when none is open.
extern QPointer<TFrmLogo> FrmLogo;
