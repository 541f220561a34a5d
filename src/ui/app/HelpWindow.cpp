/*
 * Finds the manual's folder on disk and shows its Markdown pages in a text browser, and builds a
 * table of keyboard shortcuts as HTML. Showing a page looks up the folder, points the browser at
 * it and sets the source; the browser's sourceChanged signal then scales down pictures that are
 * too wide, which also happens for pages reached through links or Back. The shortcut table is made
 * once, in the dialog's constructor, from the actions as they are then.
 */
#include "HelpWindow.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr char kFirstPage[] = "index.md";

QString Escaped(const QString& text) {
    return text.toHtmlEscaped();
}

// The page's pictures no wider than the page, so that a screenshot shows whole.
void FitImages(QTextBrowser& browser) {
    // A viewport 800 wide leaves 760 for a picture; one of 220 would leave 180, so the floor of
    // 200 applies.
    const int room = std::max(200, browser.viewport()->width() - 40);
    QTextDocument* document = browser.document();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            QTextImageFormat image = fragment.charFormat().toImageFormat();
            // Text fragments give an invalid image format and are skipped.
            if (!image.isValid()) {
                continue;
            }
            const QImage picture =
                document->resource(QTextDocument::ImageResource, QUrl(image.name()))
                    .value<QImage>();
            // A picture that could not be loaded is null; leaving here also keeps its width of 0
            // out of the division below.
            if (picture.isNull() || picture.width() <= room) {
                continue;
            }
            image.setWidth(room);
            // Keeps the proportions: 1520 by 800 in a room of 760 becomes 760 by 400.
            image.setHeight(static_cast<double>(picture.height()) * room / picture.width());
            QTextCursor cursor(document);
            // Selects exactly the picture's fragment, so that the text around it keeps its format.
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.setCharFormat(image);
        }
    }
}

} // namespace

QString ManualFolder() {
    const QString program = QCoreApplication::applicationDirPath();
    const QStringList candidates{
        QDir(program).filePath(QStringLiteral("../share/quorvan/manual")),
#ifdef QUORVAN_SOURCE_MANUAL
        QStringLiteral(QUORVAN_SOURCE_MANUAL),
#endif
    };
    for (const QString& folder : candidates) {
        // The first folder with the first page wins, so an installed manual goes before the source
        // tree's.
        if (QFileInfo::exists(QDir(folder).filePath(QString::fromLatin1(kFirstPage)))) {
            return QDir(folder).canonicalPath();
        }
    }
    return {};
}

HelpWindow::HelpWindow(QWidget* parent)
    : QWidget(parent, Qt::Window), m_pBrowser(new QTextBrowser) {
    setWindowTitle(tr("Quorvan User Manual"));
    setObjectName(QStringLiteral("HelpWindow"));
    // Links between the pages open here, links out of the manual in the system's browser.
    m_pBrowser->setOpenExternalLinks(true);
    m_pBrowser->setOpenLinks(true);
    auto* back = new QPushButton(tr("Back"));
    auto* contents = new QPushButton(tr("Contents"));
    // Starts disabled, as there is no page to go back to; backwardAvailable switches it from then
    // on.
    back->setEnabled(false);
    connect(back, &QPushButton::clicked, m_pBrowser, &QTextBrowser::backward);
    connect(m_pBrowser, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
    // A lambda because clicked carries a bool, which ShowPage cannot take as a page; the call
    // falls back to the first page.
    connect(contents, &QPushButton::clicked, this, [this] { ShowPage(); });
    connect(m_pBrowser, &QTextBrowser::sourceChanged, this, [this] { FitImages(*m_pBrowser); });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(back);
    buttons->addWidget(contents);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_pBrowser, 1);
    resize(760, 640);
}

void HelpWindow::ShowPage(const QString& page) {
    const QString folder = ManualFolder();
    if (folder.isEmpty()) {
        m_pBrowser->setHtml(tr("<p>The user manual is not installed with this copy of the "
                               "program: its pages are in the folder docs/manual of the "
                               "program's sources.</p>"));
        return;
    }
    // Relative names in a page, such as its pictures, are also looked for here.
    m_pBrowser->setSearchPaths({folder});
    m_pBrowser->setSource(QUrl::fromLocalFile(QDir(folder).filePath(page)),
                          QTextDocument::MarkdownResource);
}

ShortcutsDialog::ShortcutsDialog(const QList<QAction*>& commands, QWidget* parent)
    : QDialog(parent), m_pText(new QTextBrowser) {
    setWindowTitle(tr("Keyboard Shortcuts"));
    QString html = QStringLiteral("<h3>%1</h3><table cellpadding=\"3\">").arg(tr("Main window"));
    for (const QAction* command : commands) {
        // One row for a key sequence: a command with two shortcuts gets two rows, one without gets
        // none.
        for (const QKeySequence& keys : command->shortcuts()) {
            QString name = command->text();
            // Drops the mnemonic mark and the dots of the menu text: "&Save As..." is listed as
            // "Save As".
            name.remove(QLatin1Char('&'));
            name.remove(QStringLiteral("..."));
            html += QStringLiteral("<tr><td><b>%1</b></td><td>%2%3</td></tr>")
                        .arg(Escaped(keys.toString(QKeySequence::NativeText)), Escaped(name),
                             command->isEnabled() ? QString() : tr(" (not available)"));
        }
    }
    html += QStringLiteral("<tr><td><b>Alt</b> + %1</td><td>%2</td></tr>")
                .arg(tr("underlined letter"), tr("Opens that menu or chooses that entry"));
    html += QStringLiteral("</table><h3>%1</h3><table cellpadding=\"3\">").arg(tr("Graph windows"));
    const QList<std::pair<QString, QString>> graph{
        {tr("Enter"), tr("in an axis range: applies the ranges, as \"Refresh Setting\" does")},
        {tr("Up, Down"), tr("on \"HeartBeats\": one heart beat more or fewer on the time axis")},
        {tr("Delete"), tr("in the curve list: removes the selected curve")},
        {tr("Tab"), tr("from field to field of the settings form")},
        {tr("Drag"), tr("with the left button over the plot: zooms to the rectangle")},
        {tr("Right click"), tr("on the plot: Fit to Curves, Reset Zoom, reference, Save Image, "
                               "Save Data")},
    };
    for (const auto& [keys, meaning] : graph) {
        html += QStringLiteral("<tr><td><b>%1</b></td><td>%2</td></tr>")
                    .arg(Escaped(keys), Escaped(meaning));
    }
    html += QStringLiteral("</table>");
    m_pText->setHtml(html);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    // Close has the reject role, so the button box reports it as rejected; the dialog ends as
    // accepted all the same.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pText, 1);
    layout->addWidget(buttons);
    resize(560, 520);
}
