#pragma once
// The report board opened modeless as the main window opens it, for the tests that drive it.
#include "platform/report/Preview.h"
#include "reports/Report_MainBoard.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace cs::test {

struct Board {
    Board()
    {
        cs::reports::Report_Main = new cs::reports::TReport_Main;
        cs::reports::Report_Main->PrepareForm();
        cs::reports::Report_Main->showModeless();
    }
    ~Board()
    {
        cs::report::PreviewDialog::setWaitingDriver({});
        if (cs::reports::Report_Main)
            delete cs::reports::Report_Main.data();
    }
    QLineEdit* edit(const char* name) { return find<QLineEdit>(cs::reports::Report_Main, name); }
    // Types text key by key, as a clerk would.
    static void type(QWidget* w, const QString& text)
    {
        for (QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, c.toUpper().unicode(), Qt::NoModifier, QString(c));
            QApplication::sendEvent(w, &press);
        }
    }
    void click(const char* name) { find<QPushButton>(cs::reports::Report_Main, name)->click(); }
};

} // namespace cs::test
