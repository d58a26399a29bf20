#pragma once
#include "common/MasterForm.h"

class QLineEdit;

namespace cs::db { class Dataset; }
namespace cs::ui { class DbGrid; }

namespace cs::masterdata {

// "销售对外往来函件登记": the log of letters the sales department sends and receives, typed
// straight into the grid.
class TfLetterRegist : public MasterForm {
    Q_OBJECT
public:
    explicit TfLetterRegist(QWidget* parent = nullptr);
    void PrepareForm();

    cs::db::Dataset* tableLetter() const { return Table_Letter; }

public slots:
    void AddClick();
    void ModifyClick();
    void DeleteClick();
    void SaveClick();
    void FindClick();
    void PrintListClick();
    void ExcelClick();
    void Exit_FormClick();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void Table_LetterAfterInsert();
    void Table_LetterBeforePost();

    cs::db::Dataset* Table_Letter = nullptr;
    cs::ui::DbGrid* DBGrid1 = nullptr;
};

// "往来函件查找": letters that meet every condition filled in.
class TfLetterFind : public MasterForm {
    Q_OBJECT
public:
    explicit TfLetterFind(QWidget* parent = nullptr);
    // Presets the period to this year up to today and shows every letter.
    void PrepareForm();

    cs::db::Dataset* queryLetter() const { return Query_Letter; }

public slots:
    void Button1Click();
    void Button2Click();
    void Button3Click();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    cs::db::Dataset* Query_Letter = nullptr;
    QLineEdit* ID = nullptr;
    QLineEdit* Item = nullptr;
    QLineEdit* Name = nullptr;
    QLineEdit* TicketCode = nullptr;
    QLineEdit* Bdate = nullptr;
    QLineEdit* Edate = nullptr;
};

inline QPointer<TfLetterRegist> fLetterRegist;
inline QPointer<TfLetterFind> fLetterFind;

} // namespace cs::masterdata
