// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "panes/DialogSeam.h"

#include <QDialog>
#include <QMessageBox>

namespace {
DialogSeam::Answer &answerHook()
{
    static DialogSeam::Answer hook;
    return hook;
}
} // namespace

int DialogSeam::exec(QDialog &dialog)
{
    if (!answerHook())
        return dialog.exec();
    constexpr int Open = -1;
    dialog.setResult(Open);
    const int answer = answerHook()(dialog);
    // A message box answers with the button the hook names; it has no accept logic of its own.
    if (qobject_cast<QMessageBox *>(&dialog))
        return answer;
    // The hook may have closed the dialog itself.
    if (dialog.result() != Open)
        return dialog.result();
    if (answer == QDialog::Accepted)
        dialog.accept();
    else
        dialog.reject();
    // A dialog whose accept logic refused (an overwrite declined) counts as cancelled.
    if (dialog.result() == Open)
        dialog.reject();
    return dialog.result();
}

void DialogSeam::setAnswer(Answer answer)
{
    answerHook() = std::move(answer);
}
