#pragma once

#include <QPlainTextEdit>
#include <string>

namespace zarn {

// The hidden log (Memo1). Its text has a line per item and so can run to a million lines,
// which as a text document would cost several times the item rows themselves. The log keeps
// referring to the trace it shows and builds its document, in one go, only when it is shown.
class LogMemo : public QPlainTextEdit {
public:
    // `trace` (lines, each ending in '\n') must outlive the log.
    explicit LogMemo(const std::string& trace, QWidget* parent = nullptr);

    // The trace changed: show it from now on.
    void traceChanged();

    // What the log shows, whether or not its document has been built yet.
    QString text() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fill();

    const std::string& m_trace;
    bool m_stale = false;
};

}  // namespace zarn
