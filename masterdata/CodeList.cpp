/*
 * Drives a family of small editing windows, each binding a grid to one table and shaped entirely
 * by a CodeListSpec. The constructor builds the fields, the grid and one of three button layouts
 * from the spec. It then hooks the dataset's insert, post and cancel events, plus edit and
 * cancel-start when codeLock is set, to the member handlers. Buttons act on the dataset through
 * cs::ui::runAction, and the handlers check a row before it is posted, refuse to delete or re-code
 * a code found in refTable, and re-enable Add once a row is posted or cancelled. PrepareForm opens
 * the datasets and must run before the window is used.
 */
#include "masterdata/CodeList.h"
#include "platform/db/Dataset.h"
#include "platform/db/FieldRules.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/Messages.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace cs::masterdata {
using cs::db::Abort;
using cs::db::Dataset;
using cs::db::DsState;
using cs::ui::Messages;

// Each value must be non-null and a whole number once spaces are trimmed. " 30 " passes as 30;
// "2.5" and empty text fail in toLongLong, and "-1" fails the range test. For example days 45 with
// percent 100 pass, while percent 101 fails.
bool validPaymentTerm(const QVariant& days, const QVariant& percent)
{
    // Accepts v only when it parses as an integer from 0 to largest inclusive; isNull is tested
    // besides ok, so a Null value is refused outright.
    auto whole = [](const QVariant& v, int largest) {
        bool ok = false;
        const qlonglong n = v.toString().trimmed().toLongLong(&ok);
        return !v.isNull() && ok && n >= 0 && n <= largest;
    };
    // The columns are small integers.
    return whole(days, 32767) && whole(percent, 100);
}

TInitCodeList::TInitCodeList(CodeListSpec spec, QWidget* parent) : MasterForm(parent), m_spec(std::move(spec))
{
    setObjectName(m_spec.className);
    setWindowTitle(m_spec.caption);

    // The table dataset takes its name, table and order from the spec; each listed column then
    // gets its title, width and, with titlesRight, a right-aligned title.
    m_table = new Dataset(this);
    m_table->setObjectName(m_spec.tableComponent);
    m_table->setTable(m_spec.table, m_spec.orderBy);
    for (const auto& c : m_spec.fields) {
        // Depart is added as a lookup rather than configured as a table field, so the spec's size
        // and title alignment are not applied to it; readOnly is cleared so it can be edited in
        // the grid.
        if (c.field == QLatin1String("Depart")) {
            // The salesman's department name, looked up by DepartID.
            m_table->addLookup(QStringLiteral("Depart"), c.title, QStringLiteral("DepartID"),
                               QStringLiteral("sale_Depart"), QStringLiteral("DepartID"), QStringLiteral("Name"))
                .readOnly = false;
            continue;
        }
        cs::db::Field& f = m_table->field(c.field);
        f.label = c.title;
        f.size = c.size;
        if (m_spec.titlesRight)
            f.titleAlignment = Qt::AlignRight | Qt::AlignVCenter;
    }
    // Only the fields named in gridColumns are shown, in that list's order.
    m_table->setVisibleFields(m_spec.gridColumns);

    m_grid = new cs::ui::DbGrid;
    m_grid->setObjectName(m_spec.gridName);
    m_grid->setAppendOnDown(false);
    m_grid->setDataset(m_table);
    // Only Sales windows get the department dataset, which is opened in PrepareForm and closed in
    // closeEvent, and a grid pick list for Depart drawn from sale_Depart in DepartID order.
    if (m_spec.buttons == CodeListSpec::Buttons::Sales) {
        m_queryDepart = new Dataset(this);
        m_queryDepart->setObjectName(QStringLiteral("Query_Depart"));
        m_queryDepart->setSql(QStringLiteral("select * from sale_Depart"));
        setLookupColumn(m_grid, QStringLiteral("Depart"), QStringLiteral("DepartID"),
                        QStringLiteral("SELECT DepartID, Name FROM sale_Depart ORDER BY DepartID"));
    }

    // Plain windows get three push buttons above the grid. The other kinds get a tool bar whose
    // Exit is the cancel button; Sales adds Modify, and PayDefault puts the grid in a captioned
    // group box under two lines of text.
    auto* top = new QVBoxLayout(this);
    if (m_spec.buttons == CodeListSpec::Buttons::Plain) {
        auto* row = new QHBoxLayout;
        m_add = pushButton(QStringLiteral("Add"), QStringLiteral("增加(&A)"));
        auto* del = pushButton(QStringLiteral("Delete"), QStringLiteral("删除(&D)"));
        auto* save = pushButton(QStringLiteral("Button1"), QStringLiteral("保存(&S)"));
        connect(m_add, &QPushButton::clicked, this, &TInitCodeList::AddClick);
        connect(del, &QPushButton::clicked, this, &TInitCodeList::DeleteClick);
        connect(save, &QPushButton::clicked, this, &TInitCodeList::Button1Click);
        row->addWidget(m_add);
        row->addWidget(del);
        row->addWidget(save);
        row->addStretch();
        top->addLayout(row);
        top->addWidget(m_grid);
    } else {
        const bool sales = m_spec.buttons == CodeListSpec::Buttons::Sales;
        auto* bar = new QHBoxLayout;
        m_add = toolButton(QStringLiteral("Add"), QStringLiteral("增加"), QStyle::SP_FileDialogNewFolder);
        auto* del = toolButton(QStringLiteral("Delete"), QStringLiteral("删除"), QStyle::SP_TrashIcon);
        connect(m_add, &QAbstractButton::clicked, this, &TInitCodeList::AddClick);
        connect(del, &QAbstractButton::clicked, this, &TInitCodeList::DeleteClick);
        bar->addWidget(m_add);
        bar->addWidget(del);
        if (sales) {
            auto* modify = toolButton(QStringLiteral("Modify"), QStringLiteral("修改"), QStyle::SP_FileDialogDetailedView);
            connect(modify, &QAbstractButton::clicked, this, &TInitCodeList::ModifyClick);
            bar->addWidget(modify);
        }
        auto* save = toolButton(QStringLiteral("Save"), QStringLiteral("保存"), QStyle::SP_DialogSaveButton);
        auto* cancel = toolButton(QStringLiteral("Cancel"), QStringLiteral("取消"), QStyle::SP_DialogCancelButton);
        auto* exit = toolButton(QStringLiteral("Exit_Form"), QStringLiteral("退出"), QStyle::SP_DialogCloseButton);
        connect(save, &QAbstractButton::clicked, this, &TInitCodeList::SaveClick);
        connect(cancel, &QAbstractButton::clicked, this, &TInitCodeList::CancelClick);
        connect(exit, &QAbstractButton::clicked, this, &TInitCodeList::Exit_FormClick);
        bar->addWidget(save);
        bar->addWidget(cancel);
        bar->addWidget(exit);
        bar->addStretch();
        setCancelButton(exit);
        top->addLayout(bar);
        if (sales) {
            top->addWidget(m_grid);
        } else {
            top->addWidget(new QLabel(QStringLiteral("您可以设置合同默认的付款方式，这样您在录入合同的时候，就可以自动采用本伏款")));
            top->addWidget(new QLabel(QStringLiteral("方式的设置来控制应收帐款。")));
            auto* box = new QGroupBox(QStringLiteral("合同默认付款方式设置"));
            auto* boxLayout = new QVBoxLayout(box);
            boxLayout->addWidget(m_grid);
            top->addWidget(box);
        }
    }
    if (m_spec.titlesRight)
        m_grid->horizontalHeader()->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (m_spec.buttons == CodeListSpec::Buttons::Sales) {
        // Nine columns side by side without a scroll bar.
        m_grid->horizontalHeader()->setDefaultSectionSize(88);
        resize(880, 400);
    } else {
        resize(460, 380);
    }

    // Insert, post and cancel handlers are always attached; the edit and cancel-start handlers,
    // which lock and unlock the code column, are attached only when codeLock is set.
    m_table->afterInsert = [this](Dataset&) { TableAfterInsert(); };
    m_table->beforePost = [this](Dataset&) { TableBeforePost(); };
    m_table->afterPost = [this](Dataset&) { TableAfterPost(); };
    m_table->afterCancel = [this](Dataset&) { TableAfterCancel(); };
    if (m_spec.codeLock) {
        m_table->beforeEdit = [this](Dataset&) { TableBeforeEdit(); };
        m_table->beforeCancel = [this](Dataset&) { TableBeforeCancel(); };
    }
}

TInitCodeList::~TInitCodeList() = default;

// Each opening starts with the code column writable and Add enabled, whatever state the handlers
// left them in.
void TInitCodeList::PrepareForm()
{
    if (m_queryDepart)
        m_queryDepart->open();
    m_table->open();
    setCodeWritable(true);
    enableAdd(true);
}

void TInitCodeList::enableAdd(bool on)
{
    // Only the windows with plain buttons hold Add back while a new row is pending.
    if (m_spec.buttons == CodeListSpec::Buttons::Plain)
        m_add->setEnabled(on);
}

// A spec with no code column leaves every field as it is.
void TInitCodeList::setCodeWritable(bool on)
{
    if (!m_spec.code.isEmpty())
        m_table->field(m_spec.code).readOnly = !on;
}

// Tells whether refTable holds the code in refColumn; with no refTable or a Null code nothing
// counts as referenced. Table and column come from the spec and are quoted, and the code is bound
// as parameter c.
bool TInitCodeList::referenced(const QVariant& code) const
{
    if (m_spec.refTable.isEmpty() || code.isNull())
        return false;
    return cs::db::exists(QStringLiteral("SELECT 1 FROM \"%1\" WHERE \"%2\" = :c LIMIT 1").arg(m_spec.refTable, m_spec.refColumn),
                          {{"c", code}});
}

// ---------------------------------------------------------------- buttons

void TInitCodeList::AddClick()
{
    // With codeLock the code column is unlocked first: posting an edit of a referenced row leaves
    // it read-only, because TableBeforePost returns before its unlock for edited rows.
    cs::ui::runAction([&] {
        if (m_spec.codeLock)
            setCodeWritable(true);
        // When append does not return true no row was added, so Add stays enabled and focus is
        // left alone.
        if (!m_table->append())
            return;
        // Plain windows disable Add until TableAfterPost or TableAfterCancel enables it again, and
        // put the cursor in the new row's code column.
        if (m_spec.buttons == CodeListSpec::Buttons::Plain) {
            enableAdd(false);
            m_grid->setFocus();
            m_grid->setCurrentField(m_spec.code);
        }
    });
}

void TInitCodeList::DeleteClick()
{
    cs::ui::runAction([&] {
        Dataset& t = *m_table;
        if (!t.isActive())
            return;
        // True while an appended row is not yet posted; the Area and Sales rules cancel such a row
        // instead of deleting it.
        const bool pendingNew = t.state() == DsState::Insert;
        switch (m_spec.deleteRule) {
        case CodeListSpec::DeleteRule::Referenced:
            if (t.isEmpty())
                return;
            if (referenced(t.value(m_spec.code))) {
                Messages::warning(m_spec.refusalMessage);
                return;
            }
            t.deleteRecord();   // a pending new row is discarded
            return;
        case CodeListSpec::DeleteRule::Area:
            // This test comes before isEmpty, so a pending new row, or a row without a UniqueID,
            // is cancelled even in an empty table and is never checked against refTable.
            if (pendingNew || t.value(QStringLiteral("UniqueID")).isNull()) {
                t.cancel();
                return;
            }
            if (t.isEmpty())
                return;
            if (referenced(t.value(m_spec.code))) {
                Messages::warning(m_spec.refusalMessage);
                return;
            }
            if (t.state() == DsState::Edit)
                t.cancel();
            else
                t.deleteRecord();
            return;
        case CodeListSpec::DeleteRule::Sales:
            if (t.isEmpty())
                return;
            // A row without a code cannot be referenced: an unsaved one is cancelled, a saved one
            // deleted without a query.
            if (t.value(m_spec.code).isNull()) {
                if (pendingNew)
                    t.cancel();
                else
                    t.deleteRecord();
                return;
            }
            if (referenced(t.value(m_spec.code))) {
                Messages::warning(m_spec.refusalMessage);
                return;
            }
            t.deleteRecord();
            return;
        case CodeListSpec::DeleteRule::CancelOrDelete:
            if (t.isEmpty())
                return;
            if (t.isEditing())
                t.cancel();
            else
                t.deleteRecord();
            return;
        case CodeListSpec::DeleteRule::Free:
            if (!t.isEmpty())
                t.deleteRecord();
            return;
        }
    });
}

// Posts only while a row is being added or edited, and the post goes through TableBeforePost's
// checks; in browse mode the click does nothing.
void TInitCodeList::Button1Click()
{
    cs::ui::runAction([&] {
        if (m_table->isEditing())
            m_table->post();
    });
}

void TInitCodeList::SaveClick() { Button1Click(); }

void TInitCodeList::ModifyClick()
{
    // Only a browsed, non-empty table is put into edit mode; a second click during an edit does
    // nothing.
    cs::ui::runAction([&] {
        if (!m_table->isEditing() && !m_table->isEmpty())
            m_table->edit();
    });
}

void TInitCodeList::CancelClick()
{
    cs::ui::runAction([&] { m_table->cancel(); });
}

// Payment-term windows drop any pending row here, matching closeEvent, which does not try to post
// for them; the other kinds leave the row for closeEvent to post.
void TInitCodeList::Exit_FormClick()
{
    if (m_spec.buttons == CodeListSpec::Buttons::PayDefault)
        cs::ui::runAction([&] { m_table->cancel(); });
    close();
}

void TInitCodeList::closeEvent(QCloseEvent* e)
{
    // A pending row goes through the same checks as any save; a refused one keeps the window
    // open. The payment terms discard theirs.
    if (m_spec.buttons != CodeListSpec::Buttons::PayDefault && m_table->isEditing()) {
        // posted stays false unless post itself returns true, so a refused post keeps the window
        // open with the row still pending.
        bool posted = false;
        cs::ui::runAction([&] { posted = m_table->post(); });
        if (!posted) {
            e->ignore();
            return;
        }
    }
    // The datasets are closed only once nothing is left to post.
    m_table->close();
    if (m_queryDepart)
        m_queryDepart->close();
    MasterForm::closeEvent(e);
}

// ---------------------------------------------------------------- dataset events

void TInitCodeList::TableAfterInsert()
{
    // Lets each window fill in defaults for a new row; without presetNew the row starts blank.
    if (m_spec.presetNew)
        m_spec.presetNew(*m_table);
}

void TInitCodeList::TableBeforeEdit()
{
    // A code that other tables refer to cannot be changed in this edit.
    setCodeWritable(!referenced(m_table->value(m_spec.code)));
}

void TInitCodeList::TableBeforePost()
{
    // When updateRecord does not return true, the post is refused with no message.
    if (!m_table->updateRecord())
        throw Abort{};
    // The first required field that isMissing finds empty shows the incomplete-row message and
    // stops the post.
    for (const QString& name : m_spec.required) {
        if (cs::db::isMissing(m_table->value(name))) {
            Messages::warning(m_spec.incompleteMessage);
            throw Abort{};
        }
    }
    // The spec's extra row test is refused with the same incomplete-row message.
    if (m_spec.valid && !m_spec.valid(*m_table)) {
        Messages::warning(m_spec.incompleteMessage);
        throw Abort{};
    }
    if (m_table->state() != DsState::Insert)
        return;   // an edited code is not tested against other rows
    // A new row whose code already exists in the table is refused: adding code 01 while a stored
    // row has 01 shows duplicateMessage. Specs without that message skip the query.
    if (!m_spec.duplicateMessage.isEmpty()
        && cs::db::exists(QStringLiteral("SELECT 1 FROM \"%1\" WHERE \"%2\" = :c LIMIT 1").arg(m_spec.table, m_spec.code),
                          {{"c", m_table->value(m_spec.code)}})) {
        Messages::warning(m_spec.duplicateMessage);
        throw Abort{};
    }
    // A Sales window reopens its code column once a new row passes every check.
    if (m_spec.buttons == CodeListSpec::Buttons::Sales)
        setCodeWritable(true);
}

void TInitCodeList::TableAfterPost() { enableAdd(true); }

// Cancelling unlocks the code column that TableBeforeEdit may have locked.
void TInitCodeList::TableBeforeCancel() { setCodeWritable(true); }

void TInitCodeList::TableAfterCancel() { enableAdd(true); }

} // namespace cs::masterdata
