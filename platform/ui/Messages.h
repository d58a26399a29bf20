#pragma once
#include <QString>
#include <functional>

class QWidget;

namespace cs::ui {

enum class MsgKind { Warning, Information, Confirm, Error, Critical };
enum class Answer { Ok, Yes, No, Closed };

struct MessageRecord {
    MsgKind kind;
    QString text;
    QString detail;  // shown only on request beside the text (the engine's words of a failure)
};

// Every message box of both programs goes through here, so tests can answer and record them.
class Messages {
public:
    // Refuses input: warning with OK.
    static void warning(const QString& text);
    // Reports completed work: information with OK.
    static void information(const QString& text);
    // Asks for confirmation: information with Yes and No. Closing the box answers Closed.
    static Answer confirm(const QString& text);
    // A failed check across records: error with OK.
    static void error(const QString& text);
    // An unanticipated failure (a database error) ending the current action. The detail (the
    // engine's own text) is there for whoever looks further; the text says it in the user's words.
    static void critical(const QString& text, const QString& detail = {});

    // Tests install a handler that answers instead of a real box; null restores real boxes.
    using Handler = std::function<Answer(const MessageRecord&)>;
    static void setHandler(Handler h);
    static bool hasHandler();
    // Title of real boxes; the application's title by default.
    static void setTitle(const QString& title);
};

// Runs a user action; a database error or other failure ends it in a critical box (what failed,
// in Chinese, with the engine's text as detail), and the action's own transaction (if any) has
// already rolled back by then.
void runAction(const std::function<void()>& action);
// Runs the set-up of a window as it opens (its PrepareForm): a database that refuses is said of
// the window that did not open, in the same words (another program using the database: try
// again). False then; the window is not to be shown.
bool runPrepare(const std::function<void()>& action);

} // namespace cs::ui
