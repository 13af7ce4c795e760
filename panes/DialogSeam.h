// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

class QDialog;

// Every modal dialog of the pane tools opens through exec() here, so that tests can answer it
// without a person: with an answer hook set, exec() hands the dialog to the hook instead of
// showing it. The hook sets the dialog's controls as a user would and returns QDialog::Accepted
// (exec() then presses OK, running the dialog's own accept logic, which may refuse) or
// QDialog::Rejected (exec() presses Cancel). A hook that closes the dialog itself (done())
// decides the result alone.
class DialogSeam
{
public:
    using Answer = std::function<int(QDialog &dialog)>;

    // The dialog's result: QDialog::Accepted or QDialog::Rejected, or a QMessageBox button.
    static int exec(QDialog &dialog);

    // Test hook; an empty function shows dialogs again.
    static void setAnswer(Answer answer);
};
