/*
 * Adds one line to a contract, or edits an existing line, in sale_ContractList. The product can be
 * picked in three cascading grids (product name, model, spec), in three code lists when 编码输入 is
 * checked, or typed in directly. Each pick writes the three level codes into hidden edits and the
 * texts into Name, Model and Spec. When 自动价格 is checked, the price is looked up in the contract's
 * price list and reduced by the contract's discount. SaveProductClick checks the input, inserts or
 * updates the line in a transaction, tells the contract form, and with 自动增加 starts the next line.
 * SetParams has to run before PrepareForm, and OpenOrderProductAdd calls them in that order.
 */
#include "sales/TfOrderProductAdd.h"
#include "common/HelpList.h"
#include "common/MasterForm.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/AmountChecks.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/KeyFilters.h"
#include "platform/ui/Messages.h"
#include "sales/BrowseParts.h"
#include "common/Numbering.h"
#include "sales/Openers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <optional>

namespace cs::sales {
using cs::ui::Messages;

namespace {

constexpr int kNameRole = Qt::UserRole + 1;   // item data of the code lists: the stored code, then the text
constexpr int kTextWidth = 50;                // Name, Model and Spec of a contract line

// The stored code of a list's current entry; "0" for a level without an entry.
QString codeOf(const QComboBox* box)
{
    // A list with no current entry (index -1) and an entry whose stored code is empty both give
    // "0", the code used for a level with nothing chosen.
    const QString code = box->currentIndex() >= 0 ? box->currentData().toString() : QString();
    return code.isEmpty() ? QStringLiteral("0") : code;
}

QString textOf(const QComboBox* box)
{
    // The text comes from kNameRole, so the code segment shown in front of it is not part of the
    // result; the result is empty when nothing is chosen.
    return box->currentIndex() >= 0 ? box->currentData(kNameRole).toString().trimmed() : QString();
}

// Fills a code list: the code's own segment (characters from..to of the stored code), a blank and
// the text; the full code and the text are kept as item data.
void fillCodes(QComboBox* box, const QString& sql, const cs::db::Params& params, int from, int to)
{
    // Signals are blocked so that clearing and refilling does not fire currentIndexChanged, which
    // would start the ComboBox_*Change cascade while the list is only half filled.
    box->blockSignals(true);
    box->clear();
    cs::db::Query q(sql, params);
    q.exec();
    while (q.next()) {
        const QString code = q.value(0).toString();
        const QString text = q.value(1).toString();
        // from and to cut the level's own part out of the full code. With lengths 2 and 4, code
        // "0105" shows as "05 " plus the model. qMax keeps the count at 0 when to is not past
        // from, so nothing is shown instead of the rest of the code.
        box->addItem(code.mid(from, qMax(0, to - from)) + QLatin1Char(' ') + text, code);
        box->setItemData(box->count() - 1, text, kNameRole);
    }
    // The first entry becomes current; with no rows the index is -1, which codeOf turns into "0".
    box->setCurrentIndex(box->count() > 0 ? 0 : -1);
    // The setCurrentIndex above sent no signal, so callers fill the next level themselves.
    box->blockSignals(false);
}

} // namespace

ProductCodeLengths readProductCodeLengths()
{
    // All three lengths stay 0 when sale_ProductDigit has no row.
    ProductCodeLengths len;
    cs::db::Query q(QStringLiteral("SELECT OneID, TwoID, ThreeID FROM sale_ProductDigit LIMIT 1"));
    q.exec();
    if (q.next()) {
        len.l1 = q.value(0).toInt();
        len.l2 = q.value(1).toInt();
        len.l3 = q.value(2).toInt();
    }
    return len;
}

QString discountedPrice(double price, double discount)
{
    // discount is a percentage: price 200 with discount 15 gives 200 − 30 = 170. The 'g' format
    // with 15 significant digits keeps the value from being rounded to the 6 digits used by
    // default.
    return QString::number(price - price * discount / 100, 'g', 15);
}

TfOrderProductAdd::TfOrderProductAdd(QWidget* parent) : cs::ui::Form(parent)
{
    setObjectName(QStringLiteral("TfOrderProductAdd"));
    setWindowTitle(QStringLiteral("订单产品处理"));

    auto* heading = new QLabel(QStringLiteral("  订单产品输入"));
    heading->setObjectName(QStringLiteral("Panel_Title"));
    QFont hf = heading->font();
    hf.setBold(true);
    heading->setFont(hf);

    // Three product levels: names, models under a name, and specs under a model. filterTwo and
    // filterThree narrow each level to the row current above it.
    Table_One = productLevel(this, QStringLiteral("Table_One"), QStringLiteral("sale_ProductOne"), QStringLiteral("OneID"),
                             QStringLiteral("Name"), QStringLiteral("产品名称"));
    Table_Two = productLevel(this, QStringLiteral("Table_Two"), QStringLiteral("sale_ProductTwo"), QStringLiteral("TwoID"),
                             QStringLiteral("Model"), QStringLiteral("型 号"));
    Table_Three = productLevel(this, QStringLiteral("Table_Three"), QStringLiteral("sale_ProductThree"),
                               QStringLiteral("ThreeID"), QStringLiteral("Spec"), QStringLiteral("规 格"));

    Object_DBGrid_One = cs::masterdata::browseGrid(QStringLiteral("Object_DBGrid_One"), Table_One);
    Object_DBGrid_Two = cs::masterdata::browseGrid(QStringLiteral("Object_DBGrid_Two"), Table_Two);
    Object_DBGrid_Three = cs::masterdata::browseGrid(QStringLiteral("Object_DBGrid_Three"), Table_Three);
    connect(Object_DBGrid_One, &QAbstractItemView::clicked, this, &TfOrderProductAdd::Object_DBGrid_OneCellClick);
    connect(Object_DBGrid_Two, &QAbstractItemView::clicked, this, &TfOrderProductAdd::Object_DBGrid_TwoCellClick);
    connect(Object_DBGrid_Three, &QAbstractItemView::clicked, this, &TfOrderProductAdd::Object_DBGrid_ThreeCellClick);
    auto* grids = new QHBoxLayout;
    grids->addWidget(Object_DBGrid_One);
    grids->addWidget(Object_DBGrid_Two);
    grids->addWidget(Object_DBGrid_Three);

    auto edit = [](const QString& name, int maxLength) {
        auto* e = new QLineEdit;
        e->setObjectName(name);
        if (maxLength > 0)
            e->setMaxLength(maxLength);
        return e;
    };
    Name = edit(QStringLiteral("Name"), kTextWidth);
    Model = edit(QStringLiteral("Model"), kTextWidth);
    Spec = edit(QStringLiteral("Spec"), kTextWidth);
    // The texts print on the contract and the shipping note, each on its line.
    for (QLineEdit* e : {Name, Model, Spec})
        cs::ui::singleLineOnly(e);
    // A maxLength of 0 makes the lambda set no limit.
    Num = edit(QStringLiteral("Num"), 0);
    Price = edit(QStringLiteral("Price"), 0);
    // Quantities and prices: digits and one decimal point, typed or pasted.
    cs::ui::decimalOnly(Num);
    cs::ui::decimalOnly(Price);
    // Hidden edits that hold the three codes of the chosen product; an INSERT writes them into the
    // line.
    OneID = edit(QStringLiteral("OneID"), 0);
    TwoID = edit(QStringLiteral("TwoID"), 0);
    ThreeID = edit(QStringLiteral("ThreeID"), 0);
    for (QLineEdit* e : {OneID, TwoID, ThreeID})
        e->setVisible(false);

    auto combo = [](const QString& name) {
        auto* c = new QComboBox;
        c->setObjectName(name);
        // The code lists stay hidden until CodeInputClick shows them.
        c->setVisible(false);
        return c;
    };
    CodeLabel = new QLabel(QStringLiteral("编码："));
    CodeLabel->setObjectName(QStringLiteral("Label_Code"));
    CodeLabel->setVisible(false);
    ComboBox_One = combo(QStringLiteral("ComboBox_One"));
    ComboBox_Two = combo(QStringLiteral("ComboBox_Two"));
    ComboBox_Three = combo(QStringLiteral("ComboBox_Three"));
    // A change in one list refills the lists below it. fillCodes blocks signals, so the refill
    // does not start the cascade again.
    connect(ComboBox_One, &QComboBox::currentIndexChanged, this, &TfOrderProductAdd::ComboBox_OneChange);
    connect(ComboBox_Two, &QComboBox::currentIndexChanged, this, &TfOrderProductAdd::ComboBox_TwoChange);
    connect(ComboBox_Three, &QComboBox::currentIndexChanged, this, &TfOrderProductAdd::ComboBox_ThreeChange);
    auto* codes = new QHBoxLayout;
    codes->addWidget(CodeLabel);
    codes->addWidget(ComboBox_One, 1);
    codes->addWidget(ComboBox_Two, 1);
    codes->addWidget(ComboBox_Three, 1);

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("品名：")), 0, 0);
    fields->addWidget(Name, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("型号：")), 0, 2);
    fields->addWidget(Model, 0, 3);
    fields->addWidget(new QLabel(QStringLiteral("规格：")), 0, 4);
    fields->addWidget(Spec, 0, 5);
    fields->addWidget(new QLabel(QStringLiteral("数量：")), 1, 0);
    fields->addWidget(Num, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("单价：")), 1, 2);
    fields->addWidget(Price, 1, 3);
    fields->addWidget(OneID, 2, 0);
    fields->addWidget(TwoID, 2, 1);
    fields->addWidget(ThreeID, 2, 2);

    auto check = [](const QString& name, const QString& caption) {
        auto* c = new QCheckBox(caption);
        c->setObjectName(name);
        return c;
    };
    CodeInput = check(QStringLiteral("CodeInput"), QStringLiteral("编码输入"));
    DirectInput = check(QStringLiteral("DirectInput"), QStringLiteral("直接输入"));
    AutoAdd = check(QStringLiteral("AutoAdd"), QStringLiteral("自动增加"));
    AutoAdd->setToolTip(QStringLiteral("适用于连续输入订单产品"));
    // 自动价格: with this checked, every product pick also runs LookupPrice.
    CheckBox = check(QStringLiteral("CheckBox"), QStringLiteral("自动价格"));
    connect(CodeInput, &QCheckBox::clicked, this, &TfOrderProductAdd::CodeInputClick);
    OptionPanel = new QWidget;
    OptionPanel->setObjectName(QStringLiteral("Panel_Option"));
    auto* options = new QHBoxLayout(OptionPanel);
    options->setContentsMargins(0, 0, 0, 0);
    for (QCheckBox* c : {CodeInput, DirectInput, AutoAdd, CheckBox})
        options->addWidget(c);
    options->addStretch();
    // Hidden at first; OptionClick shows or hides it and changes the window height to match.
    OptionPanel->setVisible(false);

    using cs::masterdata::pushButton;
    AddProduct = pushButton(QStringLiteral("AddProduct"), QStringLiteral("增加"));
    SaveProduct = pushButton(QStringLiteral("SaveProduct"), QStringLiteral("保存"));
    ExitForm = pushButton(QStringLiteral("ExitForm"), QStringLiteral("退出"));
    Option = pushButton(QStringLiteral("Option"), QStringLiteral("选项"));
    Help = pushButton(QStringLiteral("Help"), QStringLiteral("帮助(&H)"));
    connect(AddProduct, &QPushButton::clicked, this, &TfOrderProductAdd::AddProductClick);
    connect(SaveProduct, &QPushButton::clicked, this, &TfOrderProductAdd::SaveProductClick);
    connect(ExitForm, &QPushButton::clicked, this, &TfOrderProductAdd::ExitFormClick);
    connect(Option, &QPushButton::clicked, this, &TfOrderProductAdd::OptionClick);
    connect(Help, &QPushButton::clicked, this, &TfOrderProductAdd::HelpClick);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {AddProduct, SaveProduct, ExitForm, Option, Help})
        buttons->addWidget(b);
    buttons->addStretch();

    auto* top = new QVBoxLayout(this);
    top->addWidget(heading);
    top->addLayout(grids, 1);
    top->addLayout(codes);
    top->addLayout(fields);
    top->addWidget(OptionPanel);
    top->addLayout(buttons);

    // Enter walks the edits in this order; the third code list hands over to the quantity.
    setTabOrder(ComboBox_One, ComboBox_Two);
    setTabOrder(ComboBox_Two, ComboBox_Three);
    setTabOrder(ComboBox_Three, Num);
    setTabOrder(Num, Price);
    setTabOrder(Price, Name);
    setTabOrder(Name, Model);
    setTabOrder(Model, Spec);
    resize(640, 420);
}

TfOrderProductAdd::~TfOrderProductAdd() = default;

void TfOrderProductAdd::SetParams(const QString& contractId, int addFlag, int uniqueId)
{
    // addFlag 1 means a new line. Any other value edits the line with this uniqueId in contractId.
    m_contractId = contractId;
    m_addFlag = addFlag;
    m_uniqueId = uniqueId;
}

void TfOrderProductAdd::PrepareForm()
{
    // Cleared first, so a contract id with no row leaves an empty price list and no discount.
    m_priceId.clear();
    m_discount = 0;
    {
        cs::db::Query q(QStringLiteral("SELECT PriceID, Discount FROM sale_Contract WHERE ContractID = :id LIMIT 1"),
                        cs::db::Params{{"id", m_contractId}});
        q.exec();
        if (q.next()) {
            m_priceId = q.value(0).toString();
            // A NULL discount counts as 0, so the price is used unchanged.
            m_discount = q.value(1).isNull() ? 0 : q.value(1).toDouble();
        }
    }
    m_len = readProductCodeLengths();
    // Only the first list is filled here. The second and third stay empty until the first list's
    // entry changes, because fillCodes sends no change signal.
    fillCodes(ComboBox_One, QStringLiteral("SELECT OneID, Name FROM sale_ProductOne ORDER BY OneID"), {}, 0, m_len.l1);
    ComboBox_Two->clear();
    ComboBox_Three->clear();

    Table_One->open();
    Table_One->first();
    // Starts the grid cascade at the first product, which filters the lower levels and writes that
    // product's codes and texts.
    Object_DBGrid_OneCellClick();

    // The texts the cascade just wrote are cleared, so a new line starts blank and an edited line
    // shows only its stored texts.
    Name->clear();
    Model->clear();
    Spec->clear();
    if (m_addFlag == 1) {
        Num->clear();
        Price->clear();
        OneID->setText(QStringLiteral("0"));
        TwoID->setText(QStringLiteral("0"));
        ThreeID->setText(QStringLiteral("0"));
        setGridsEnabled(true);
    } else {
        cs::db::Query q(QStringLiteral("SELECT OneID, TwoID, ThreeID, Num, Price, Name, Model, Spec FROM sale_ContractList "
                                       "WHERE ContractID = :id AND UniqueID = :uid"),
                        cs::db::Params{{"id", m_contractId}, {"uid", m_uniqueId}});
        q.exec();
        if (q.next()) {
            OneID->setText(q.value(0).toString());
            TwoID->setText(q.value(1).toString());
            ThreeID->setText(q.value(2).toString());
            // 15 significant digits show the stored double without the default 6-digit rounding.
            Num->setText(QString::number(q.value(3).toDouble(), 'g', 15));
            Price->setText(QString::number(q.value(4).toDouble(), 'g', 15));
            QLineEdit* texts[] = {Name, Model, Spec};
            // Only stored texts that are not empty fill the cleared boxes.
            for (int i = 0; i < 3; ++i)
                if (!q.value(5 + i).toString().isEmpty())
                    texts[i]->setText(q.value(5 + i).toString());
        }
        // The UPDATE in SaveProductClick never changes the codes, so while editing, picking
        // another product in the grids would not change the line's product.
        setGridsEnabled(false);
    }
    // Add stays disabled until a save succeeds.
    AddProduct->setEnabled(false);
    SaveProduct->setEnabled(true);
}

void TfOrderProductAdd::setGridsEnabled(bool on)
{
    Object_DBGrid_One->setEnabled(on);
    Object_DBGrid_Two->setEnabled(on);
    Object_DBGrid_Three->setEnabled(on);
}

void TfOrderProductAdd::filterTwo() { showUnder(Table_Two, Table_One, QStringLiteral("OneID")); }

void TfOrderProductAdd::filterThree() { showUnder(Table_Three, Table_Two, QStringLiteral("TwoID")); }

void TfOrderProductAdd::Object_DBGrid_OneCellClick()
{
    if (!Table_One->isActive() || Table_One->isEmpty())
        return;
    cs::ui::runAction([&] {
        filterTwo();
        // A product without models shows no specifications of the product chosen before.
        filterThree();
        // Runs after the filters, so it reads the rows that are now current at the lower levels.
        TakeGridProduct();
        if (CheckBox->isChecked())
            LookupPrice();
    });
}

void TfOrderProductAdd::Object_DBGrid_TwoCellClick()
{
    if (!Table_Two->isActive() || Table_Two->isEmpty())
        return;
    cs::ui::runAction([&] {
        filterThree();
        TakeGridProduct();
        if (CheckBox->isChecked())
            LookupPrice();
    });
}

void TfOrderProductAdd::Object_DBGrid_ThreeCellClick()
{
    if (!Table_Three->isActive() || Table_Three->isEmpty())
        return;
    cs::ui::runAction([&] {
        TakeGridProduct();
        if (CheckBox->isChecked())
            LookupPrice();
    });
}

void TfOrderProductAdd::TakeGridProduct()
{
    // The codes go back to "0" first, so a level with no rows saves "0" and not the code of the
    // product picked before.
    OneID->setText(QStringLiteral("0"));
    TwoID->setText(QStringLiteral("0"));
    ThreeID->setText(QStringLiteral("0"));
    if (!Table_One->isActive() || Table_One->isEmpty())
        return;
    Name->setText(Table_One->value("Name").toString());
    OneID->setText(Table_One->value("OneID").toString());
    if (!Table_Two->isActive() || Table_Two->isEmpty())
        return;
    Model->setText(Table_Two->value("Model").toString());
    TwoID->setText(Table_Two->value("TwoID").toString());
    if (!Table_Three->isActive() || Table_Three->isEmpty())
        return;
    Spec->setText(Table_Three->value("Spec").toString());
    ThreeID->setText(Table_Three->value("ThreeID").toString());
}

void TfOrderProductAdd::fillComboTwo()
{
    // Only models whose OneID is the first list's code are loaded; the shown segment runs from
    // character l1 to l2.
    fillCodes(ComboBox_Two, QStringLiteral("SELECT TwoID, Model FROM sale_ProductTwo WHERE OneID = :one ORDER BY TwoID"),
              {{"one", codeOf(ComboBox_One)}}, m_len.l1, m_len.l2);
}

void TfOrderProductAdd::fillComboThree()
{
    fillCodes(ComboBox_Three,
              QStringLiteral("SELECT ThreeID, Spec FROM sale_ProductThree WHERE TwoID = :two ORDER BY ThreeID"),
              {{"two", codeOf(ComboBox_Two)}}, m_len.l2, m_len.l3);
}

void TfOrderProductAdd::ComboBox_OneChange()
{
    cs::ui::runAction([&] {
        fillComboTwo();
        fillComboThree();
        // Runs after both lower lists are refilled, so it reads their new first entries.
        TakeCodeProduct();
        if (CheckBox->isChecked())
            LookupPrice();
    });
}

void TfOrderProductAdd::ComboBox_TwoChange()
{
    cs::ui::runAction([&] {
        fillComboThree();
        TakeCodeProduct();
        if (CheckBox->isChecked())
            LookupPrice();
    });
}

void TfOrderProductAdd::ComboBox_ThreeChange()
{
    // TakeCodeProduct runs no query, so only the price lookup is wrapped in runAction.
    TakeCodeProduct();
    if (CheckBox->isChecked())
        cs::ui::runAction([&] { LookupPrice(); });
}

void TfOrderProductAdd::TakeCodeProduct()
{
    // The codes are the entries' stored codes: a code shorter than its level's length must not
    // carry a cut-off piece of its text into the line.
    OneID->setText(codeOf(ComboBox_One));
    TwoID->setText(codeOf(ComboBox_Two));
    ThreeID->setText(codeOf(ComboBox_Three));
    Name->setText(textOf(ComboBox_One));
    Model->setText(textOf(ComboBox_Two));
    Spec->setText(textOf(ComboBox_Three));
}

void TfOrderProductAdd::LookupPrice()
{
    Price->clear();
    // With no product code there is no lookup, and Price stays cleared.
    const QString one = OneID->text().trimmed();
    if (one.isEmpty())
        return;
    // A blank model or spec code is sent as "0", the same as a level with nothing chosen.
    auto orZero = [](const QString& s) { return s.isEmpty() ? QStringLiteral("0") : s; };
    // The first price row by UniqueID for this product in the contract's price list. When there is
    // none, Price stays empty and has to be typed in.
    cs::db::Query q(QStringLiteral("SELECT Price FROM sale_ProductPriceSub WHERE OneID = :one AND TwoID = :two "
                                   "AND ThreeID = :three AND PriceID = :price ORDER BY UniqueID LIMIT 1"),
                    cs::db::Params{{"one", one},
                                   {"two", orZero(TwoID->text().trimmed())},
                                   {"three", orZero(ThreeID->text().trimmed())},
                                   {"price", m_priceId}});
    q.exec();
    if (q.next())
        Price->setText(discountedPrice(q.value(0).toDouble(), m_discount));
}

void TfOrderProductAdd::AddProductClick()
{
    if (!OptionPanel->isHidden())
        setGridsEnabled(true);
    AddProduct->setEnabled(false);
    SaveProduct->setEnabled(true);
    // Makes the next save an INSERT, even when the form was opened to edit a line.
    m_addFlag = 1;
    for (QLineEdit* e : {Num, Price, Name, Model, Spec})
        e->clear();
    OneID->setText(QStringLiteral("0"));
    TwoID->setText(QStringLiteral("0"));
    ThreeID->setText(QStringLiteral("0"));
    if (DirectInput->isChecked())
        Name->setFocus();
    // When both options are checked, the code lists get the focus because this call comes last.
    if (CodeInput->isChecked())
        ComboBox_One->setFocus();
}

void TfOrderProductAdd::SaveProductClick()
{
    // Product name, quantity and price are required before any number check.
    if (Name->text().trimmed().isEmpty() || Num->text().trimmed().isEmpty() || Price->text().trimmed().isEmpty()) {
        Messages::warning(QStringLiteral("请选择产品和完整输入数量、单价后才能保存"));
        return;
    }
    // A box that holds something other than a number (a lone ".", "12abc" pasted in) is named.
    const std::optional<double> num = cs::ui::typedNumber(Num, QStringLiteral("数量必须是数字，请重新输入"));
    if (!num)
        return;
    const std::optional<double> price = cs::ui::typedNumber(Price, QStringLiteral("单价必须是数字，请重新输入"));
    if (!price)
        return;
    // Each of them and the line's amount within what the money columns hold ("inf" included).
    for (double v : {*num, *price, *num * *price})
        if (!cs::ui::amountsFit({v}))
            return;
    bool saved = false;
    cs::ui::runAction([&] {
        cs::db::Transaction tx;
        if (m_addFlag == 1) {
            // The line number and the line land together or not at all.
            const int orderId = nextUniqueOrderID();
            cs::db::execute(QStringLiteral("INSERT INTO sale_ContractList (UniqueOrderID, ContractID, OneID, TwoID, ThreeID, "
                                           "Name, Model, Spec, Num, Price) VALUES (:order, :id, :one, :two, :three, :name, "
                                           ":model, :spec, :num, :price)"),
                            {{"order", orderId}, {"id", m_contractId}, {"one", OneID->text()}, {"two", TwoID->text()},
                             {"three", ThreeID->text()}, {"name", Name->text()}, {"model", Model->text()},
                             {"spec", Spec->text()}, {"num", *num}, {"price", *price}});
        } else {
            // Editing changes only quantity, price and texts; the line's product codes stay as
            // they were.
            cs::db::execute(QStringLiteral("UPDATE sale_ContractList SET Num = :num, Price = :price, Name = :name, "
                                           "Model = :model, Spec = :spec WHERE ContractID = :id AND UniqueID = :uid"),
                            {{"num", *num}, {"price", *price}, {"name", Name->text()}, {"model", Model->text()},
                             {"spec", Spec->text()}, {"id", m_contractId}, {"uid", m_uniqueId}});
        }
        tx.commit();
        saved = true;
    });
    // When the save did not finish, the buttons stay as they are, so the user can correct the
    // input and save again.
    if (!saved)
        return;
    setGridsEnabled(true);
    AddProduct->setEnabled(true);
    SaveProduct->setEnabled(false);
    // Tells the contract form that its lines changed.
    ContractAdd_LinesChanged();
    // With 自动增加 checked, a blank new line follows at once.
    if (AutoAdd->isChecked())
        AddProductClick();
}

void TfOrderProductAdd::ExitFormClick()
{
    // The three level tables are closed before the form closes.
    Table_One->close();
    Table_Two->close();
    Table_Three->close();
    close();
}

void TfOrderProductAdd::OptionClick()
{
    const bool show = OptionPanel->isHidden();
    OptionPanel->setVisible(show);
    // The window grows or shrinks by 30 pixels together with the panel.
    resize(width(), height() + (show ? 30 : -30));
}

void TfOrderProductAdd::CodeInputClick()
{
    // Only visibility changes; the lists keep their entries and the edits keep their values.
    const bool show = CodeInput->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{CodeLabel, ComboBox_One, ComboBox_Two, ComboBox_Three})
        w->setVisible(show);
}

void TfOrderProductAdd::HelpClick() { ShowHelp(QStringLiteral("Product002")); }

bool TfOrderProductAdd::eventFilter(QObject* watched, QEvent* event)
{
    // Typing in the first two code lists opens them, so the entries can be seen while choosing.
    if (event->type() == QEvent::KeyPress && (watched == ComboBox_One || watched == ComboBox_Two)) {
        auto* ke = static_cast<QKeyEvent*>(event);
        // Only keys that produce a printable character open the list; arrows and other keys with
        // no text do not.
        if (!ke->text().isEmpty() && ke->text().at(0).isPrint())
            static_cast<QComboBox*>(watched)->showPopup();
    }
    // The key goes on to the base class, so it still reaches the list after the popup opens.
    return cs::ui::Form::eventFilter(watched, event);
}

void OpenOrderProductAdd(QWidget* owner, const QString& contractId, int addFlag, int uniqueId)
{
    // Each call builds a new form and stores it in the shared pointer.
    fOrderProductAdd = new TfOrderProductAdd(owner);
    fOrderProductAdd->SetParams(contractId, addFlag, uniqueId);
    // When PrepareForm fails inside runPrepare, the form is closed and never shown.
    if (!cs::ui::runPrepare([&] { fOrderProductAdd->PrepareForm(); })) {
        fOrderProductAdd->close();
        return;
    }
    fOrderProductAdd->showModal();
}

} // namespace cs::sales
