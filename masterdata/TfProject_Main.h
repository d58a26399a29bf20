#pragma once
#include "common/MasterForm.h"

namespace cs::db { class Dataset; }
namespace cs::ui { class DbEdit; class DbGrid; class DbMemo; }

namespace cs::masterdata {

// "工程信息": the projects the sales staff follow, each with its contact persons.
class TfProject_Main : public MasterForm {
    Q_OBJECT
public:
    explicit TfProject_Main(QWidget* parent = nullptr);
    void PrepareForm();

    cs::db::Dataset* tableProject() const { return Table_Project; }
    cs::db::Dataset* tableList() const { return Table_List; }

public slots:
    void AddClick();
    void DeleteClick();
    void SaveClick();
    void printClick();
    void Exit_FormClick();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void DBGrid2Exit();
    void Table_ProjectBeforePost();
    void Table_ProjectAfterPost();
    void Table_ListBeforeInsert();
    // Posts the project being edited or added; false (after the refusal's message) when it stays
    // unsaved.
    bool saveProject();

    cs::db::Dataset* Table_Project = nullptr;
    cs::db::Dataset* Table_List = nullptr;
    cs::ui::DbGrid* DBGrid1 = nullptr;
    cs::ui::DbGrid* DBGrid2 = nullptr;
    cs::ui::DbEdit* ProjectID = nullptr;
    cs::ui::DbEdit* Name = nullptr;
};

inline QPointer<TfProject_Main> fProject_Main;

} // namespace cs::masterdata
