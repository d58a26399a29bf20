/*
 * Builds the program's main window (a menu bar, a toolbar of picture buttons, a surface of
 * thirteen clickable picture groups and a three-panel status bar) and dispatches clicks by handler
 * name. Each control carries a handler name such as "BtAcc_1Click". Click looks it up first among
 * member handlers with their own behaviour, then in the route tables that map it to a window class
 * name, then in the openers table that builds and shows that window. IsAvailable runs the same
 * lookups, so a control is enabled only when its click would do something. Mouse-over highlights
 * go through MouseMove and FormMouseMove over the m_highlights list that buildSurface fills.
 */
#include "frame/MainBoard.h"
#include "frame/FramePicture.h"
#include "frame/About.h"
#include "frame/Backup.h"
#include "frame/DataModule.h"
#include "frame/PasswordSettings.h"
#include "platform/db/Database.h"
#include "platform/report/PrinterSetup.h"
#include "platform/report/Render.h"
#include "platform/shell/Launch.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ModalHost.h"
#include "platform/ui/WindowTable.h"
#include "masterdata/Openers.h"
#include "sales/Openers.h"
#include "reports/Openers.h"
#include "reports/Report_MainBoard.h"
#include "reports/TfExcelMain.h"
#include "sales/Receivables.h"
#include "platform/db/Clock.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPrinter>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>

// The main window used as parent by every opener below except TfContract_View. Being a QPointer,
// it reads as null once the window is destroyed.
QPointer<TMainBoard> MainBoard;


namespace {

// Modal or modeless, passed from the route tables to the openers. Only some openers look at it;
// the others ignore it.
enum class Show { Modal, Modeless };
// What an opener is asked for: how to show the window, over which window, with which keys.
struct Request {
    // Defaults to modal; openWindow always asks for modal.
    Show how = Show::Modal;
    // Only the TfContract_View opener uses the owner; the rest parent their window to MainBoard.
    QWidget* owner = nullptr;
    // Read by position, for example the contract number at index 0. Click passes an empty list.
    QStringList keys;
};
using Opener = std::function<void(const Request&)>;

// The opener protocol: a new instance into the window's variable, its setters, PrepareForm, then
// shown. A window whose PrepareForm fails is not shown; the error ends the action.
template <class W, class Setters>
void openForm(QPointer<W>& var, Show how, Setters setters)
{
    // The new window is stored before its setters run, so it is already reachable through the
    // shared variable while PrepareForm works.
    var = new W(MainBoard);
    try {
        // The setters see the raw window and may throw; either kind of failure below frees it
        // before rethrowing.
        setters(var.data());
        var->PrepareForm();
    } catch (const cs::db::DbError& e) {
        // The window is freed so a failed preparation leaves no half-built child under MainBoard.
        // A database error is rethrown relabelled by as(DbAction::Prepare).
        delete var.data();
        throw e.as(cs::db::DbAction::Prepare);
    } catch (...) {
        delete var.data();
        throw;
    }
    // The window is shown only after PrepareForm returned without throwing.
    if (how == Show::Modal)
        var->showModal();
    else
        var->showModeless();
}

// Overload for windows that need no setters before PrepareForm.
template <class W>
void openForm(QPointer<W>& var, Show how)
{
    // An empty setter, so the protocol runs PrepareForm and show only.
    openForm(var, how, [](W*) {});
}

// Every window the main window opens, by class name, once it is built. A window not listed
// here leaves its menu items, buttons and pictures visible but disabled.
const QHash<QString, Opener>& openers()
{
    // Built once, on the first call, as a function-local static. Its keys are the class names that
    // kRoutes, kHotSpots and openWindow refer to.
    static const QHash<QString, Opener> table{
        {"TDatabaseBackup", [](const Request&) {
             // This entry skips the PrepareForm protocol: the backup window is created and shown
             // modally directly, whatever Request asks.
             DatabaseBackup = new TDatabaseBackup(MainBoard);
             DatabaseBackup->showModal();
         }},
        {"TfPassword", [](const Request& r) { openForm(fPassword, r.how); }},
        {"TfExcelMain", [](const Request& r) { openForm(cs::reports::fExcelMain, r.how); }},
        {"TReport_Main", [](const Request& r) { openForm(cs::reports::Report_Main, r.how); }},
        {"TQDailyInfo", [](const Request&) { cs::reports::OpenQDailyInfo(MainBoard); }},
        {"TQArrageList", [](const Request&) { cs::reports::OpenQArrageList(MainBoard); }},
        {"TQContractLess", [](const Request&) { cs::reports::OpenQContractLess(MainBoard); }},
        {"TInit_Company", [](const Request&) { cs::masterdata::OpenInit_Company(MainBoard); }},
        {"TInit_ProductGroup", [](const Request&) { cs::masterdata::OpenInit_ProductGroup(MainBoard); }},
        {"TInit_Product", [](const Request&) { cs::masterdata::OpenInit_Product(MainBoard); }},
        {"TInit_ProductDigit", [](const Request&) { cs::masterdata::OpenInit_ProductDigit(MainBoard); }},
        {"TInit_Price", [](const Request&) { cs::masterdata::OpenInit_Price(MainBoard); }},
        {"TInit_CustomerGroup", [](const Request&) { cs::masterdata::OpenInit_CustomerGroup(MainBoard); }},
        {"TInit_Fee", [](const Request&) { cs::masterdata::OpenInit_Fee(MainBoard); }},
        {"TInit_ContractSample", [](const Request&) { cs::masterdata::OpenInit_ContractSample(MainBoard); }},
        {"TInit_PayDefault", [](const Request&) { cs::masterdata::OpenInit_PayDefault(MainBoard); }},
        {"TInit_ContractGroup", [](const Request&) { cs::masterdata::OpenInit_ContractGroup(MainBoard); }},
        {"TInit_Area", [](const Request&) { cs::masterdata::OpenInit_Area(MainBoard); }},
        {"TInit_Depart", [](const Request&) { cs::masterdata::OpenInit_Depart(MainBoard); }},
        {"TInit_Sales", [](const Request&) { cs::masterdata::OpenInit_Sales(MainBoard); }},
        {"TfCollection_Main", [](const Request&) { cs::sales::OpenCollection_Main(MainBoard); }},
        {"TfContract_Main", [](const Request& r) { cs::sales::OpenContract_Main(MainBoard, r.how == Show::Modal); }},
        {"TfConsigment_Manager", [](const Request&) { cs::sales::OpenConsigment_Manager(MainBoard); }},
        {"TYearEnd", [](const Request&) { cs::sales::OpenYearEnd(MainBoard); }},
        {"TfCustomer_Arrearage", [](const Request&) { cs::masterdata::OpenCustomer_Arrearage(MainBoard); }},
        {"TfConsignment_Main", [](const Request&) { cs::sales::OpenConsignment_Main(MainBoard, 1, QString()); }},
        {"TfConsigment_Direct", [](const Request&) { cs::sales::OpenConsigment_Direct(MainBoard); }},
        {"TfCustomer_Manager", [](const Request&) { cs::masterdata::OpenCustomer_Manager(MainBoard); }},
        {"TfCustomer_Group", [](const Request&) { cs::masterdata::OpenCustomer_Group(MainBoard); }},
        {"TfCustomer_Area", [](const Request&) { cs::masterdata::OpenCustomer_Area(MainBoard); }},
        {"TfProject_Main", [](const Request&) { cs::masterdata::OpenProject_Main(MainBoard); }},
        {"TfLetterRegist", [](const Request&) { cs::masterdata::OpenLetterRegist(MainBoard); }},
        {"TfInvoice_Main", [](const Request&) { cs::sales::OpenInvoice_Main(MainBoard); }},
        {"TfInvoice_Manager", [](const Request&) { cs::sales::OpenInvoice_Manager(MainBoard); }},
        {"TfTrafficList_Main", [](const Request&) { cs::sales::OpenTrafficList_Main(MainBoard); }},
        {"TfFeeManager_Main", [](const Request&) { cs::sales::OpenFeeManager_Main(MainBoard); }},
        {"TQCollageInfo", [](const Request&) { cs::reports::OpenQCollageInfo(MainBoard); }},
        {"TQGrade", [](const Request&) { cs::reports::OpenQGrade(MainBoard); }},
        {"TQDepartGrade", [](const Request&) { cs::reports::OpenQDepartGrade(MainBoard); }},
        {"TQAreaSend", [](const Request&) { cs::reports::OpenQAreaSend(MainBoard); }},
        {"TQProduct", [](const Request&) { cs::reports::OpenQProduct(MainBoard); }},
        {"TQProductGroup", [](const Request&) { cs::reports::OpenQProductGroup(MainBoard); }},
        {"TQCustomerGroupSend", [](const Request&) { cs::reports::OpenQCustomerGroupSend(MainBoard); }},
        {"TQFee", [](const Request&) { cs::reports::OpenQFee(MainBoard); }},
        {"TAnalyze_Company", [](const Request&) { cs::reports::OpenAnalyze_Company(MainBoard); }},
        {"TAnalyze_Arrage", [](const Request&) { cs::reports::OpenAnalyze_Arrage(MainBoard); }},
        // Opened from the windows below the shell, with its contract number.
        {"TfContract_View", [](const Request& r) { cs::sales::OpenContract_View(r.owner, r.keys.value(0)); }},
        {"TAnalyze_ProductLine", [](const Request&) { cs::reports::OpenAnalyze_ProductLine(MainBoard); }},
    };
    // Lookups in this table are by exact class name, so a misspelt name in a route simply makes
    // its control disabled.
    return table;
}

// One row of kRoutes: a handler name, the window class it opens and how it is shown.
struct Route {
    const char* handler;
    const char* window;
    Show show;
};

// Which window each menu item and toolbar button opens.
const Route kRoutes[] = {
    {"N10Click", "TDatabaseBackup", Show::Modal},
    {"P2Click", "TfPassword", Show::Modal},
    {"BtAcc_1Click", "TfContract_Main", Show::Modeless},
    {"BtAcc_2Click", "TfConsigment_Direct", Show::Modal},
    {"BtAcc_3Click", "TfConsignment_Main", Show::Modal},
    {"BtAcc_4Click", "TfInvoice_Main", Show::Modal},
    {"BtAcc_6Click", "TfCollection_Main", Show::Modal},
    {"BtAcc_5Click", "TfTrafficList_Main", Show::Modal},
    {"BtAcc_7Click", "TfFeeManager_Main", Show::Modal},
    {"BtManager_1Click", "TfConsigment_Manager", Show::Modal},
    {"BtManager_2Click", "TfInvoice_Manager", Show::Modal},
    {"BtManager_3Click", "TfCustomer_Manager", Show::Modal},
    {"BtProject_1Click", "TfCustomer_Manager", Show::Modal},
    {"G2Click", "TfCustomer_Group", Show::Modal},
    {"N4Click", "TfCustomer_Area", Show::Modal},
    {"BtProject_2Click", "TfProject_Main", Show::Modal},
    {"R2Click", "TfLetterRegist", Show::Modal},
    {"BtQuery_1Click", "TQDailyInfo", Show::Modal},
    {"BtQuery_2Click", "TQArrageList", Show::Modal},
    {"BtQuery_3Click", "TQGrade", Show::Modal},
    {"BtQuery_4Click", "TQContractLess", Show::Modal},
    {"BtQuery_5Click", "TQCollageInfo", Show::Modal},
    {"BtQuery_6Click", "TQAreaSend", Show::Modal},
    {"P4Click", "TQDepartGrade", Show::Modal},
    {"BtQuery_7Click", "TQFee", Show::Modal},
    {"BtQuery_8Click", "TQProduct", Show::Modal},
    {"L2Click", "TQProductGroup", Show::Modal},
    {"T1Click", "TQCustomerGroupSend", Show::Modal},
    {"BtReportListClick", "TReport_Main", Show::Modeless},
    {"E1Click", "TfExcelMain", Show::Modal},
    {"BtAnalyze_1Click", "TAnalyze_Company", Show::Modal},
    {"BtAnalyze_2Click", "TAnalyze_Arrage", Show::Modeless},
    {"BtAnalyze_3Click", "TAnalyze_ProductLine", Show::Modal},
    {"BtInit_CompanyClick", "TInit_Company", Show::Modal},
    {"G1Click", "TInit_ProductGroup", Show::Modal},
    {"BtInit_ProductClick", "TInit_Product", Show::Modal},
    {"L1Click", "TInit_ProductDigit", Show::Modal},
    {"P5Click", "TInit_Price", Show::Modal},
    {"BtInt_CustomerGroupClick", "TInit_CustomerGroup", Show::Modal},
    {"BtInit_FeeClick", "TInit_Fee", Show::Modal},
    {"S1Click", "TInit_ContractSample", Show::Modal},
    {"P3Click", "TInit_PayDefault", Show::Modal},
    {"N21Click", "TInit_ContractGroup", Show::Modal},
    {"BtInit_AreaClick", "TInit_Area", Show::Modal},
    {"BtInit_DepartClick", "TInit_Depart", Show::Modal},
    {"BtInit_SalesClick", "TInit_Sales", Show::Modal},
    {"N23Click", "TfCustomer_Arrearage", Show::Modal},
    {"N24Click", "TYearEnd", Show::Modal},
    {"ToolButton2Click", "TfConsigment_Manager", Show::Modal},
    {"ToolButton3Click", "TfInvoice_Manager", Show::Modal},
    {"ToolButton4Click", "TfCustomer_Manager", Show::Modal},
    {"ToolButton5Click", "TfProject_Main", Show::Modal},
    {"ToolButton6Click", "TInit_Product", Show::Modal},
};

// The thirteen picture hot-spots: icon, caption picture, picture set and window. The highlight
// picture of group k is Image<k>; it opens its window modally, the icon and the caption as the
// window is meant to be shown.
struct HotSpot {
    // Object name of the 32x32 icon picture. Hovering it or clicking it uses the group's show
    // mode.
    const char* icon;
    // Object name of the caption picture under the icon. It behaves like the icon.
    const char* caption;
    // Stem of the picture names: buildSurface loads "icon_", "caption_" and "highlight_" followed
    // by this word.
    const char* picture;
    // Window class name looked up in openers(). Its presence decides whether all three pictures of
    // the group are enabled.
    const char* window;
    // How the icon and caption open the window. The highlight picture always opens it modally.
    Show show;
};
// The order matters: index k pairs with highlight Image<k+1> and with m_highlights[k], and the
// first kLeftColumn entries go in the left column.
const HotSpot kHotSpots[13] = {
    {"ImageContract1", "ImageContract2", "contract", "TfContract_Main", Show::Modeless},
    {"ImageConsignmentDirect1", "ImageConsignmentDirect2", "direct", "TfConsigment_Direct", Show::Modal},
    {"ImageConsignment3", "ImageConsignment4", "consignment", "TfConsignment_Main", Show::Modal},
    {"ImageInvoice1", "ImageInvoice2", "invoice", "TfInvoice_Main", Show::Modal},
    {"ImageTraffic1", "Imagetraffic2", "traffic", "TfTrafficList_Main", Show::Modal},
    {"ImagePayment1", "ImagePayment2", "payment", "TfCollection_Main", Show::Modal},
    {"ImageFee1", "ImageFee2", "fee", "TfFeeManager_Main", Show::Modal},
    {"ImageDay1", "ImageDay2", "daily", "TQDailyInfo", Show::Modal},
    {"ImageRecv1", "ImageRecv2", "receivable", "TQArrageList", Show::Modal},
    {"ImageGrade1", "ImageGrade2", "grade", "TQGrade", Show::Modal},
    {"ImageLast1", "ImageLast2", "remainder", "TQContractLess", Show::Modal},
    {"ImageAnalyze1", "ImageAnalyze2", "analyze", "TQCollageInfo", Show::Modal},
    {"ImageRep1", "ImageRep2", "report", "TReport_Main", Show::Modeless},
};
// Groups 0 to 6 (contract to fee) fill the left column, and groups 7 to 12 fill the right one.
constexpr int kLeftColumn = 7;

// The window and the way of showing it for a handler; false when the handler opens no window.
bool routeOf(const QString& handler, QString* window, Show* show)
{
    // kRoutes is searched first, in order. When a handler appears twice, the first row wins.
    for (const Route& r : kRoutes)
        if (handler == QLatin1String(r.handler)) {
            *window = QString::fromLatin1(r.window);
            *show = r.show;
            // The route tables say nothing about whether an opener exists; callers check openers()
            // separately.
            return true;
        }
    // Picture handlers come next. For k = 12, "ImageRep1Click" or "ImageRep2Click" opens
    // TReport_Main modelessly, while "Image13Click" opens it modally.
    for (int k = 0; k < 13; ++k) {
        const HotSpot& h = kHotSpots[k];
        // Comparisons are exact, so "Image1Click" cannot match "Image13Click".
        const bool viaPicture = handler == QLatin1String(h.icon) + "Click" || handler == QLatin1String(h.caption) + "Click";
        // The highlight's handler is built from k + 1, the same number buildSurface gives the
        // highlight's object name.
        if (viaPicture || handler == QStringLiteral("Image%1Click").arg(k + 1)) {
            *window = QString::fromLatin1(h.window);
            *show = viaPicture ? h.show : Show::Modal;
            return true;
        }
    }
    // The outputs are left untouched on false.
    return false;
}

// Handlers with behaviour of their own.
using Member = void (TMainBoard::*)();
// Member handlers are checked before any route in both Click and IsAvailable, and they count as
// available with no opener.
const QHash<QString, Member>& members()
{
    static const QHash<QString, Member> table{
        {"S2Click", &TMainBoard::S2Click},
        {"C1Click", &TMainBoard::C1Click},
        {"N7Click", &TMainBoard::N7Click},
        {"BtReportMoreClick", &TMainBoard::BtReportMoreClick},
        {"ToolButton8Click", &TMainBoard::ToolButton8Click},
        {"ToolButton7Click", &TMainBoard::ToolButton7Click},
        {"N3Click", &TMainBoard::N3Click},
        {"N2Click", &TMainBoard::N2Click},
        {"BtManager_4Click", &TMainBoard::BtManager_4Click},
    };
    // A handler listed here and also in kRoutes would only ever run the member.
    return table;
}

// One menu line. A null handler marks a separator, so the caption "-" is only documentary.
struct MenuItem {
    const char* caption;  // "-" is a separator line
    const char* handler;
    // Key sequence text in QKeySequence's portable form, or null for none.
    const char* shortcut;
    // Picture name for a 32x32 menu icon, or null for none.
    const char* icon;
};
// A top-level menu: its object name, its caption with & mnemonic, and its items in display order.
struct MenuDef {
    const char* name;
    const char* caption;
    std::vector<MenuItem> items;
};

// Captions are UTF-8 literals, and buildMenu decodes them with fromUtf8. Handler and icon names
// are Latin-1.
const std::vector<MenuDef>& menuDefs()
{
    // The one separator value, copied into every place a separator line appears.
    static const MenuItem sep{"-", nullptr, nullptr, nullptr};
    static const std::vector<MenuDef> menus{
        {"MenuFile", "文件(&F)", {
            {"打印设置     ", "S2Click", "Alt+S", nullptr},
            sep,
            {"备份数据", "N10Click", nullptr, nullptr},
            sep,
            {"口令保护", "P2Click", nullptr, nullptr},
            sep,
            {"退出", "C1Click", "Ctrl+F4", nullptr},
        }},
        {"MenuAccount", "帐务处理(&A)", {
            {"合同订单(&C)", "BtAcc_1Click", nullptr, "icon_contract"},
            sep,
            {"直接发货(&S)", "BtAcc_2Click", nullptr, "icon_direct"},
            {"订单发货(&O)", "BtAcc_3Click", nullptr, "icon_consignment"},
            sep,
            {"销售开票(&I)", "BtAcc_4Click", nullptr, "icon_invoice"},
            {"资金到帐(&P)", "BtAcc_6Click", nullptr, "icon_payment"},
            sep,
            {"运输费用(&T)", "BtAcc_5Click", nullptr, "icon_traffic"},
            {"销售费用(&F)", "BtAcc_7Click", nullptr, "icon_fee"},
        }},
        {"MenuManager", "帐务管理(&M)", {
            {"发货单管理(&S)", "BtManager_1Click", nullptr, nullptr},
            {"发票管理(&I)", "BtManager_2Click", nullptr, nullptr},
            {"客户管理(&C)", "BtManager_3Click", nullptr, nullptr},
            sep,
            {"应收帐款计算(&R)", "BtManager_4Click", nullptr, nullptr},
        }},
        {"MenuProject", "工程客户(&P)", {
            {"客户基本信息(&C)", "BtProject_1Click", nullptr, nullptr},
            {"分类客户管理(&G)", "G2Click", nullptr, nullptr},
            {"地区客户管理(&A)", "N4Click", nullptr, nullptr},
            sep,
            {"工程信息管理(&P)", "BtProject_2Click", nullptr, nullptr},
            {"往来信函登记(&R)", "R2Click", nullptr, nullptr},
        }},
        {"MenuQuery", "查询(&Q)", {
            {"每日信息(&D)", "BtQuery_1Click", nullptr, "icon_daily"},
            {"应收帐款(&R)", "BtQuery_2Click", nullptr, "icon_receivable"},
            {"销售业绩(&G)", "BtQuery_3Click", nullptr, "icon_grade"},
            {"合同余量(&C)", "BtQuery_4Click", nullptr, "icon_remainder"},
            {"综合分析(&S)", "BtQuery_5Click", nullptr, "icon_analyze"},
            sep,
            {"地区销售业绩(&A)", "BtQuery_6Click", nullptr, nullptr},
            {"部门销售业绩(&P)", "P4Click", nullptr, nullptr},
            {"销售费用查询(&F)", "BtQuery_7Click", nullptr, nullptr},
            {"产品销售查询(&M)", "BtQuery_8Click", nullptr, nullptr},
            {"产品大类销售(&L)", "L2Click", nullptr, nullptr},
            {"客户分类汇总(&T)", "T1Click", nullptr, nullptr},
        }},
        {"MenuReport", "销售报表(&R)", {
            {"报表管理中心(&L)", "BtReportListClick", nullptr, "icon_report"},
            {"报表浏览器", "N7Click", nullptr, nullptr},
            {"更多的报表...", "BtReportMoreClick", nullptr, nullptr},
            sep,
            {"导出到电子表格(&E)", "E1Click", nullptr, nullptr},
        }},
        {"MenuAnalyze", "图形分析(&A)", {
            {"销售综合分析图(&S)", "BtAnalyze_1Click", nullptr, nullptr},
            {"应收帐款分析图(&R)", "BtAnalyze_2Click", nullptr, nullptr},
            {"产品销售走势图(&P)", "BtAnalyze_3Click", nullptr, nullptr},
        }},
        {"MenuInit", "初始化(&I)", {
            {"基本信息", "BtInit_CompanyClick", "Ctrl+C", nullptr},
            sep,
            {"产品大类", "G1Click", "Ctrl+P", nullptr},
            {"产品编码", "BtInit_ProductClick", nullptr, nullptr},
            {"编码长度", "L1Click", nullptr, nullptr},
            {"产品价格", "P5Click", nullptr, nullptr},
            sep,
            {"客户分类", "BtInt_CustomerGroupClick", "Ctrl+G", nullptr},
            {"费用项目", "BtInit_FeeClick", nullptr, nullptr},
            sep,
            {"合同范本", "S1Click", "Ctrl+S", nullptr},
            {"付款方式", "P3Click", nullptr, nullptr},
            {"合同分类", "N21Click", nullptr, nullptr},
            sep,
            {"地区划分", "BtInit_AreaClick", "Ctrl+A", nullptr},
            {"销售部门", "BtInit_DepartClick", nullptr, nullptr},
            {"销售人员", "BtInit_SalesClick", nullptr, nullptr},
        }},
        {"MenuYear", "年初年未(&Y)", {
            {"期初数据", "N23Click", "Ctrl+I", nullptr},
            {"年底结帐", "N24Click", "Ctrl+E", nullptr},
        }},
        {"MenuHelp", "帮助(&H)", {
            {"最新消息", "N3Click", nullptr, nullptr},
            {"关于...", "N2Click", nullptr, nullptr},
        }},
    };
    // Static, so every later call returns the same vector that the first call built.
    return menus;
}

// Turns a handler name into the object name of its control, for example "N3Click" into "N3".
// SetNewsAddress relies on this to find the news action.
QString componentOf(const char* handler)
{
    QString n = QString::fromLatin1(handler);
    // Drops the last five characters unconditionally, so the handler must end in "Click".
    n.chop(5);  // "Click"
    return n;
}

// A picture on the window surface: hand cursor, click and mouse-move handlers.
class Picture : public QLabel {
public:
    // Either callback may be empty; the events are still accepted.
    std::function<void()> onClick, onMouseMove;
    Picture(const QString& name, QWidget* parent) : QLabel(parent)
    {
        // The object name is the stem of this picture's handler names, with "Click" or "MouseMove"
        // appended by buildSurface.
        setObjectName(name);
        setCursor(Qt::PointingHandCursor);
        // Mouse tracking delivers moves with no button held, which the hover highlight needs.
        setMouseTracking(true);
    }

protected:
    // The accepted move does not reach the Surface, whose handler would hide every highlight.
    void mouseMoveEvent(QMouseEvent* e) override
    {
        // Taken here even without a handler, so a move over a highlight keeps it shown.
        e->accept();
        if (onMouseMove)
            onMouseMove();
    }
    // Accepting the press makes this picture receive the matching release.
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    // A click is counted on release, and only for the left button released inside the picture, so
    // dragging off a picture cancels it.
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        e->accept();
        // Qt 6 API: position() is a QPointF and is rounded to a point before the hit test.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && onClick)
            onClick();
    }
};

// The bare window surface; a mouse move over it reaches FormMouseMove.
class Surface : public QWidget {
public:
    // Set by buildSurface to FormMouseMove. A move over bare surface hides all highlights.
    std::function<void()> onMouseMove;
    // Without tracking, moves with no button held would never arrive here.
    explicit Surface(QWidget* parent) : QWidget(parent) { setMouseTracking(true); }

protected:
    void mouseMoveEvent(QMouseEvent* e) override
    {
        if (onMouseMove)
            onMouseMove();
        // The base handler still runs after the callback, so the event's usual handling is kept.
        QWidget::mouseMoveEvent(e);
    }
};

} // namespace

// Controls are built in a fixed order: buildMenu must run before SetNewsAddress, which looks up
// the "N3" action it creates.
TMainBoard::TMainBoard(QWidget* parent) : QMainWindow(parent)
{
    setObjectName("MainBoard");
    setWindowTitle(QStringLiteral("澄穗销售管理系统"));
    QFont f(QStringLiteral("宋体"));
    f.setPointSize(10);
    setFont(f);
    buildMenu();
    buildToolBar();
    buildSurface();

    auto* bar = new QStatusBar(this);
    bar->setObjectName("StatusBar");
    // Three sunken panels, named StatusPanel0 to StatusPanel2. Only the last has stretch factor 1
    // and takes the spare width.
    for (int i = 0; i < 3; ++i) {
        auto* panel = new QLabel(bar);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panel->setFrameShape(QFrame::StyledPanel);
        panel->setFrameShadow(QFrame::Sunken);
        panel->setMinimumWidth(160);
        bar->addWidget(panel, i == 2 ? 1 : 0);
    }
    setStatusBar(bar);

    // Uses the connection's settings when the data-module connection exists; otherwise it loads
    // the settings itself.
    SetNewsAddress(DataModuleConnection ? DataModuleConnection->settings().newsUrl
                                        : cs::db::Settings::load().newsUrl);
    // The starting size only; WMRestoreInstance may later maximise the window.
    resize(1024, 700);
}

void TMainBoard::buildMenu()
{
    // menuBar() creates the bar on first use, and the window owns it.
    QMenuBar* bar = menuBar();
    bar->setObjectName("MainMenu");
    for (const MenuDef& def : menuDefs()) {
        QMenu* menu = bar->addMenu(QString::fromUtf8(def.caption));
        menu->setObjectName(QString::fromLatin1(def.name));
        for (const MenuItem& item : def.items) {
            // A null handler is the separator marker; the other fields of that item are not read.
            if (!item.handler) {
                menu->addSeparator();
                continue;
            }
            QAction* a = menu->addAction(QString::fromUtf8(item.caption));
            // Each action's object name is the handler without "Click", so it can be found with
            // findChild.
            a->setObjectName(componentOf(item.handler));
            if (item.shortcut)
                a->setShortcut(QKeySequence(QString::fromLatin1(item.shortcut)));
            if (item.icon)
                a->setIcon(QIcon(FramePicture(QString::fromLatin1(item.icon), {32, 32})));
            const QString handler = QString::fromLatin1(item.handler);
            // Enabled only when Click would do something for this handler; see IsAvailable.
            a->setEnabled(IsAvailable(handler));
            // The handler name is captured by value, so the lambda keeps its own copy of the
            // string.
            connect(a, &QAction::triggered, this, [this, handler] { Click(handler); });
        }
    }
}

// Seven fixed picture buttons. Five route to windows and two (tools, exit) are member handlers.
void TMainBoard::buildToolBar()
{
    auto* tb = new QToolBar(this);
    tb->setObjectName("ToolBar");
    tb->setMovable(false);
    tb->setFloatable(false);
    // Icons are 69x38, inside 87x44 buttons; the extra width and height are margin around the
    // picture.
    tb->setIconSize({69, 38});
    addToolBar(Qt::TopToolBarArea, tb);
    struct Button {
        const char* name;
        const char* picture;
    };
    const Button buttons[] = {{"ToolButton2", "tool_shipments"}, {"ToolButton3", "tool_invoices"},
                              {"ToolButton4", "tool_customers"}, {"ToolButton5", "tool_projects"},
                              {"ToolButton6", "tool_products"},  {"ToolButton8", "tool_tools"},
                              {"ToolButton7", "tool_exit"}};
    bool first = true;
    for (const Button& b : buttons) {
        // A separator goes between buttons but not before the first, so seven buttons get six
        // separators.
        if (!first)
            tb->addSeparator();
        first = false;
        auto* button = new QToolButton(tb);
        button->setObjectName(QString::fromLatin1(b.name));
        button->setAutoRaise(true);
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        button->setFixedSize(87, 44);
        button->setIconSize({69, 38});
        button->setIcon(QIcon(FramePicture(QString::fromLatin1(b.picture), {69, 38})));
        // Buttons have no handler table of their own: the handler is the object name plus "Click",
        // for example "ToolButton8Click".
        const QString handler = QString::fromLatin1(b.name) + QStringLiteral("Click");
        button->setEnabled(IsAvailable(handler));
        connect(button, &QToolButton::clicked, this, [this, handler] { Click(handler); });
        tb->addWidget(button);
    }
}

// Each of the thirteen groups is a 51x49 box: a 32x32 icon at x = 9 (roughly centred, since (51 -
// 32) / 2 rounds down to 9) and a 51x13 caption at y = 36, ending exactly at 49.
void TMainBoard::buildSurface()
{
    auto* surface = new Surface(this);
    surface->setObjectName("Surface");
    // Moves over the bare surface hide all highlights; moves over a picture are accepted by
    // Picture and never get here.
    surface->onMouseMove = [this] { FormMouseMove(); };
    QPalette pal = surface->palette();
    // Fixed RGB 191, 205, 219; it is not read from the system palette.
    pal.setColor(QPalette::Window, QColor(0xBF, 0xCD, 0xDB));  // the inactive-caption colour
    surface->setPalette(pal);
    // Needed for a plain QWidget to paint the palette's Window colour at all.
    surface->setAutoFillBackground(true);
    setCentralWidget(surface);

    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    left->setSpacing(18);
    right->setSpacing(18);
    // Cleared so that m_highlights indices match kHotSpots indices from zero.
    m_highlights.clear();
    for (int k = 0; k < 13; ++k) {
        const HotSpot& h = kHotSpots[k];
        const QString pic = QString::fromLatin1(h.picture);
        auto* group = new QWidget(surface);
        group->setFixedSize(51, 49);

        auto* icon = new Picture(QString::fromLatin1(h.icon), group);
        icon->setGeometry(9, 0, 32, 32);
        icon->setPixmap(FramePicture("icon_" + pic, {32, 32}));
        auto* caption = new Picture(QString::fromLatin1(h.caption), group);
        caption->setGeometry(0, 36, 51, 13);
        caption->setPixmap(FramePicture("caption_" + pic, {51, 13}));
        // The highlight takes the caption's exact geometry and is raised above it. While shown it
        // covers the caption and receives its clicks.
        auto* highlight = new Picture(QStringLiteral("Image%1").arg(k + 1), group);
        highlight->setGeometry(0, 36, 51, 13);
        highlight->setPixmap(FramePicture("highlight_" + pic, {51, 13}));
        highlight->raise();
        // Hidden until MouseMove shows it. It sits at m_highlights[k], the index showHighlight
        // uses.
        highlight->hide();
        m_highlights << highlight;

        // A group is enabled or disabled as a whole, from whether its window has an opener, not
        // from IsAvailable.
        const bool available = openers().contains(QString::fromLatin1(h.window));
        for (Picture* p : {icon, caption, highlight}) {
            const QString handler = p->objectName() + QStringLiteral("Click");
            // The highlight's click handler is "Image<k+1>Click", which routeOf maps to the same
            // window shown modally.
            p->onClick = [this, handler] { Click(handler); };
            p->setEnabled(available);
        }
        // Only the icon and caption report hover; the highlight needs no hover handler because it
        // is already shown.
        for (Picture* p : {icon, caption}) {
            const QString handler = p->objectName() + QStringLiteral("MouseMove");
            p->onMouseMove = [this, handler] { MouseMove(handler); };
        }
        (k < kLeftColumn ? left : right)->addWidget(group, 0, Qt::AlignHCenter);
    }
    // The stretches push both columns to the top of the surface.
    left->addStretch();
    right->addStretch();

    auto* emblem = new QLabel(surface);
    emblem->setObjectName("ImageEmblem");
    emblem->setPixmap(FramePicture(QStringLiteral("emblem"), {160, 160}));
    // Transparent to the mouse, so moves over it reach the surface and hide the highlights.
    emblem->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto* label = new QLabel(QStringLiteral("欢迎使用澄穗系列管理系统"), surface);
    label->setObjectName("Label1");
    // Transparent to the mouse for the same reason as the emblem.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto* columns = new QHBoxLayout;
    columns->setContentsMargins(36, 24, 36, 0);
    columns->addLayout(left);
    // Equal stretches on both sides keep the emblem centred between the two columns.
    columns->addStretch(1);
    columns->addWidget(emblem, 0, Qt::AlignCenter);
    columns->addStretch(1);
    columns->addLayout(right);
    auto* outer = new QVBoxLayout(surface);
    outer->setContentsMargins(0, 0, 12, 8);
    outer->addLayout(columns, 1);
    // The welcome text sits at the bottom right, 12 pixels from the right edge and 8 from the
    // bottom.
    outer->addWidget(label, 0, Qt::AlignRight | Qt::AlignBottom);
}

void TMainBoard::showHighlight(int k)
{
    // The bounds check covers any index outside m_highlights, for example before buildSurface has
    // filled it.
    if (k >= 0 && k < m_highlights.size())
        m_highlights[k]->show();
}

void TMainBoard::MouseMove(const QString& handler)
{
    // Matches the icon or caption handler of group k, for example "ImageFee1MouseMove" shows
    // m_highlights[6]. It shows highlights only and never hides one.
    for (int k = 0; k < 13; ++k)
        if (handler == QLatin1String(kHotSpots[k].icon) + "MouseMove"
            || handler == QLatin1String(kHotSpots[k].caption) + "MouseMove")
            showHighlight(k);
}

void TMainBoard::FormMouseMove()
{
    // Hides every highlight, whichever one MouseMove showed.
    for (QLabel* h : m_highlights)
        h->hide();
}

bool TMainBoard::IsAvailable(const QString& handler)
{
    // Member handlers are enabled even though routeOf knows nothing of them.
    if (members().contains(handler))
        return true;
    QString window;
    Show show;
    // Both conditions are needed: a route must exist and its window must have an opener.
    // "TfContract_View" has an opener but no route, so no control opens it.
    return routeOf(handler, &window, &show) && openers().contains(window);
}

QStringList TMainBoard::Windows()
{
    // Sorted, because QHash keys come back in no fixed order.
    QStringList out = openers().keys();
    out.sort();
    return out;
}

QString TMainBoard::WindowOf(const QString& handler)
{
    QString window;
    Show show;
    // Returns an empty string for member handlers and unknown names alike.
    return routeOf(handler, &window, &show) ? window : QString();
}

void TMainBoard::Click(const QString& handler)
{
    // Member handlers run directly, outside runAction, and take care of their own errors.
    if (const auto m = members().constFind(handler); m != members().constEnd()) {
        (this->*m.value())();
        return;
    }
    QString window;
    Show show = Show::Modal;
    // An unknown handler does nothing and reports nothing.
    if (!routeOf(handler, &window, &show))
        return;
    const auto opener = openers().constFind(window);
    if (opener == openers().constEnd())
        return;
    // The opener runs inside runAction with this window as owner and no keys. The lookup iterator
    // is captured by reference, which holds because the table is static.
    cs::ui::runAction([&] { opener.value()(Request{show, this, {}}); });
}

namespace cs::ui {

// The entry point for other windows to open one by class name. It always asks for modal and passes
// the caller's owner and keys.
bool openWindow(const QString& className, QWidget* owner, const QStringList& keys)
{
    const auto opener = openers().constFind(className);
    if (opener == openers().constEnd())
        return false;
    // Unlike Click, there is no runAction around this call, so an opener's exception reaches the
    // caller. False means only that the class has no opener.
    opener.value()(Request{Show::Modal, owner, keys});
    return true;
}

} // namespace cs::ui

void TMainBoard::SetNewsAddress(const QString& address)
{
    // Trimmed before use, so an address made only of spaces becomes empty.
    m_newsAddress = address.trimmed();
    if (auto* a = findChild<QAction*>("N3")) {
        QString caption = QStringLiteral("最新消息");
        if (!m_newsAddress.isEmpty())
            caption += ' ' + QString(m_newsAddress).replace('&', QStringLiteral("&&"));
        a->setText(caption);
        // The item stays visible but is enabled only for text isWebAddress accepts.
        a->setEnabled(cs::shell::isWebAddress(m_newsAddress));
    }
}

void TMainBoard::S2Click()
{
    // One printer choice for the whole program: the reports print on the printer chosen here.
    cs::report::PrinterSetupDialog dialog(&cs::report::sharedPrinter(), this);
    // Stack dialog run through execModal; it is destroyed when this method returns.
    cs::ui::execModal(&dialog);
}

// Goes through closeEvent, like every other way of closing.
void TMainBoard::C1Click() { close(); }

void TMainBoard::N7Click() { cs::shell::startProgram(QStringLiteral("Velmora")); }

void TMainBoard::BtReportMoreClick() { cs::shell::startProgram(QStringLiteral("Brastow")); }

void TMainBoard::ToolButton8Click() { cs::shell::startProgram(QStringLiteral("Mirrowen")); }

void TMainBoard::ToolButton7Click()
{
    // Any answer other than No closes the window.
    if (cs::ui::Messages::confirm(QStringLiteral("你确认要退出系统吗？")) != cs::ui::Answer::No)
        close();
}

// Opens the trimmed address stored by SetNewsAddress.
void TMainBoard::N3Click() { cs::shell::openUrl(m_newsAddress); }

void TMainBoard::N2Click()
{
    cs::ui::runAction([] {
        // About is created with MainBoard as parent, and inside runAction, so a failure is handled
        // like any other action.
        About = new TAbout(MainBoard);
        try {
            About->AddCompanyLabel();
        } catch (...) {
            // If AddCompanyLabel throws, the half-built window is freed before the error leaves.
            delete About.data();
            throw;
        }
        About->showModal();
    });
}

void TMainBoard::BtManager_4Click()
{
    // Only an explicit No cancels; any other answer goes on to the computation.
    if (cs::ui::Messages::confirm(QStringLiteral("你确认要现在进行应收帐款计算吗？")) == cs::ui::Answer::No)
        return;
    bool done = false;
    cs::ui::runAction([&] {
        ComputeReceivables();
        // Reached only if ComputeReceivables returned normally, so the completion message is never
        // shown after a failure.
        done = true;
    });
    if (done)
        cs::ui::Messages::information(QStringLiteral("计算完成。"));
}

// Computes receivables as of the current date from cs::Clock.
void TMainBoard::ComputeReceivables() { cs::sales::computeReceivables(cs::Clock::today()); }

void TMainBoard::closeEvent(QCloseEvent* e)
{
    // The program ends with this window, and every window goes with it: whatever still waits on
    // the stack (a preview, a modal window, a message box, whoever opened it) is ended first, and
    // the window closes once the last wait has returned, so no code resumes in a freed window.
    if (cs::ui::deferCloseWhileWaiting(this, true)) {
        // Ignoring the event keeps the window open for now.
        e->ignore();
        return;
    }
    // Modeless windows close with the main window.
    for (QDialog* d : findChildren<QDialog*>(Qt::FindDirectChildrenOnly))
        if (d->isVisible())
            d->close();
    // The base handler accepts the event, so the window closes.
    QMainWindow::closeEvent(e);
}

void TMainBoard::WMRestoreInstance()
{
    // A minimised window is first restored and then maximised; a window that is not minimised
    // keeps its state.
    if (isMinimized())
        showNormal(), showMaximized();
    // Raise and activate run in every case, bringing this window to the front.
    raise();
    activateWindow();
}
