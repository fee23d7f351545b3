/*
 * Turns byte strings into a rich-text label and sets it beside a line of the editor. showTip first
 * stores the plain parts that the getters return, then builds the HTML, sizes the label, places it
 * and shows it. Sizing has to come before placing, because place reads the label's own width and
 * height.
 */
#include "editing/SignatureTip.h"

#include "editing/ScriptEditor.h"

#include <QGuiApplication>
#include <QScreen>
#include <QToolTip>

#include <algorithm>

namespace velmo {

namespace {

using Sci = QsciScintillaBase;

QString Latin1(std::string_view bytes) {
    return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
}

} // namespace

SignatureTip::SignatureTip(ScriptEditor* editor)
    : QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus),
      editor_(editor) {
    setObjectName(QStringLiteral("SignatureTip"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setPalette(QToolTip::palette());
    setBackgroundRole(QPalette::ToolTipBase);
    setForegroundRole(QPalette::ToolTipText);
    setAutoFillBackground(true);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setMargin(3);
    setTextFormat(Qt::RichText);
    setFont(ScriptEditor::TextFont());
}

void SignatureTip::showTip(long position, std::string_view text, std::size_t from, std::size_t to,
                           std::string_view note) {
    // Clamping keeps substr from throwing and to - from from wrapping: for 10 bytes of text, from
    // 12 and to 5 both become 10, and nothing is bold.
    from = std::min(from, text.size());
    to = std::clamp(to, from, text.size());
    syntax_ = Latin1(text);
    bold_ = Latin1(text.substr(from, to - from));
    note_ = Latin1(note);
    // Each part is escaped separately, so a "<" in the syntax shows as text while the tags added
    // here still work.
    QString html = QStringLiteral("<div style=\"white-space:pre\">") +
                   Latin1(text.substr(0, from)).toHtmlEscaped();
    if (to > from)
        html += QStringLiteral("<b>") + bold_.toHtmlEscaped() + QStringLiteral("</b>");
    html += Latin1(text.substr(to)).toHtmlEscaped() + QStringLiteral("</div>");
    if (!note_.isEmpty())
        html += QStringLiteral("<div style=\"white-space:pre\">") + note_.toHtmlEscaped() +
                QStringLiteral("</div>");
    setText(html);
    adjustSize();
    place(position);
    show();
}

void SignatureTip::hideTip() {
    hide();
}

void SignatureTip::place(long position) {
    if (!editor_)
        return;
    const int x = int(editor_->SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0UL, position));
    const int y = int(editor_->SendScintilla(Sci::SCI_POINTYFROMPOSITION, 0UL, position));
    const long line = editor_->SendScintilla(Sci::SCI_LINEFROMPOSITION, position);
    const int height = int(editor_->SendScintilla(Sci::SCI_TEXTHEIGHT, line));
    // A position scrolled out to the left has a negative x; the tip then starts at the viewport's
    // left edge.
    const QPoint lineTop = editor_->viewport()->mapToGlobal(QPoint(std::max(0, x), y));
    QScreen* screen = editor_->screen() ? editor_->screen() : QGuiApplication::primaryScreen();
    const QRect desktop = screen ? screen->availableGeometry() : QRect(lineTop, size());
    // With the line's top at 30, a tip 40 high would start at -12; on a desktop starting at 0 and
    // a text height of 16 it goes to 48 instead.
    int top = lineTop.y() - this->height() - 2;
    if (top < desktop.top())
        top = lineTop.y() + height + 2;
    // The left bound is applied last, so a tip wider than the desktop keeps its beginning in view.
    const int left = std::max(desktop.left(), std::min(lineTop.x(), desktop.right() - width()));
    move(left, top);
}

} // namespace velmo
