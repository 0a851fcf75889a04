#include "LogMemo.h"

namespace zarn {

LogMemo::LogMemo(const std::string& trace, QWidget* parent)
    : QPlainTextEdit(parent), m_trace(trace) {}

QString LogMemo::text() const {
    QString lines = QString::fromLatin1(m_trace.data(), static_cast<qsizetype>(m_trace.size()));
    if (lines.endsWith(u'\n')) lines.chop(1);  // the last line ends the text, not a new line
    return lines;
}

void LogMemo::traceChanged() {
    m_stale = true;
    if (isVisible()) fill();
}

void LogMemo::showEvent(QShowEvent* event) {
    if (m_stale) fill();
    QPlainTextEdit::showEvent(event);
}

void LogMemo::fill() {
    m_stale = false;
    setPlainText(text());
}

}  // namespace zarn
