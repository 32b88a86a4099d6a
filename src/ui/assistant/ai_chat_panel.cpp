/*
 * Builds the assistant's chat panel as a view over AiChatController: the constructor lays out the
 * header, conversation, snippet section and input row, replays the controller's existing messages,
 * then follows its signals to add bubbles, rebuild snippet cards, show the thinking state and
 * mirror the input text. Typing and submitting go back to the controller instead of changing the
 * view directly. Colours come from a style sheet template filled in from the theme by restyle,
 * which runs again on palette and style changes. Bubble and card widths follow the panel's width
 * through fitToWidth, called on each resize, new bubble and snippet change.
 */
#include "ui/assistant/ai_chat_panel.h"

#include "core/assistant/ai_chat_controller.h"
#include "ui/assistant/snippet_card.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/spacing.h"
#include "ui/theme/theme_colors.h"
#include "ui/widgets/icons.h"
#include "ui/widgets/progress_ring.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace corvane::ui {

namespace {

// Fixed height of the sideways-scrolling snippet strip, the room for its scroll bar included.
constexpr int snippetRowHeight = 120;
constexpr int sendSize = 38;
constexpr int bubblePadding = 12; // left and right, as in the style sheet

// The object names and the bubble property set on widgets below select these rules, so renaming
// either side silently drops the styling.
constexpr const char *sheetTemplate = R"QSS(
QFrame#aiChatPanel { background: @surface; border: 1px solid @border; border-radius: 16px; }
QFrame#aiConversationFrame { background: @background; border: 1px solid @border; border-radius: 12px; }
QLabel[bubble="user"] { background: @primary; color: @onPrimary; border-radius: 12px; padding: 8px 12px; }
QLabel[bubble="assistant"], QFrame[bubble="assistant"] { background: @surface; color: @heading;
    border: 1px solid @border; border-radius: 12px; padding: 8px 12px; }
QFrame#snippetCard { background: @surfaceAlt; border: 1px solid @border; border-radius: 10px; }
QLabel#snippetTitle { color: @heading; background: transparent; border: none; }
QLabel#snippetCommand { color: @body; background: transparent; border: none; }
QLineEdit#aiInput { background: @surfaceAlt; border: 1px solid @border; border-radius: 16px; padding: 8px 14px; }
QLineEdit#aiInput:focus { border-color: @primary; }
QToolButton#aiSendButton { background: @primary; border-radius: 19px; padding: 0; }
QToolButton#aiSendButton:hover { background: @primaryHover; }
QToolButton#aiSendButton:disabled { background: @surfaceAlt; border: 1px solid @border; }
)QSS";

QString sheetFor(const ThemeColors &c)
{
    const auto hex = [](const QColor &color) { return color.name(QColor::HexRgb); };
    // Hover is 12% lighter on a dark theme and 10% darker on a light one, so it moves away from
    // the background either way.
    const QColor hover = c.dark ? c.primary.lighter(112) : c.primary.darker(110);
    QString sheet = QString::fromLatin1(sheetTemplate);
    // Longer names first, so "@primary" does not eat the start of "@primaryHover".
    const std::pair<const char *, QColor> tokens[] = {
        {"@primaryHover", hover},
        {"@primary", c.primary},
        {"@onPrimary", c.onPrimary},
        {"@surfaceAlt", c.surfaceAlt},
        {"@surface", c.surface},
        {"@background", c.background},
        {"@border", c.border},
        {"@heading", c.heading},
        {"@body", c.body},
    };
    // replace() changes every occurrence, so a token used in several rules takes the same colour
    // in all of them.
    for (const auto &[name, colour] : tokens)
        sheet.replace(QLatin1String(name), hex(colour));
    return sheet;
}

// The width a bubble's text wants on one line, padding included, so that short replies get
// snug bubbles and long ones wrap at the widest a bubble may be.
int naturalWidth(const QLabel &label)
{
    int widest = 0;
    const QStringList lines = label.text().split(QLatin1Char('\n'));
    for (const QString &line : lines)
        widest = qMax(widest, label.fontMetrics().horizontalAdvance(line));
    return widest + 2 * bubblePadding + 4;
}

} // namespace

AiChatPanel::AiChatPanel(core::AiChatController &controller, QWidget *parent)
    : QFrame(parent)
    , m_controller(controller)
{
    setObjectName(QStringLiteral("aiChatPanel"));
    setAccessibleName(QStringLiteral("AI Assistant"));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(Spacing::l, Spacing::m, Spacing::l, Spacing::l);
    column->setSpacing(Spacing::s);
    column->addWidget(buildHeader());
    auto *intro = new QLabel(
        QStringLiteral("Search commands, copy snippets, or get quick tips right from any screen."),
        this);
    intro->setObjectName(QStringLiteral("aiIntro"));
    intro->setProperty("role", QStringLiteral("caption"));
    intro->setWordWrap(true);
    column->addWidget(intro);
    column->addWidget(buildConversation(), 1);
    column->addWidget(buildInputRow());

    // Existing messages are added before messageAdded is connected, so each one is shown once.
    for (const core::AiChatMessage &message : controller.messages())
        addBubble(message);
    connect(&controller, &core::AiChatController::messageAdded, this, &AiChatPanel::addBubble);
    connect(
        &controller, &core::AiChatController::snippetsChanged, this, &AiChatPanel::showSnippets);
    connect(
        &controller, &core::AiChatController::isThinkingChanged, this, &AiChatPanel::showThinking);
    // The field is only set when it differs, so the echo of the user's own typing does not reset
    // the cursor; setText does not emit textEdited, so nothing loops back to the controller.
    connect(&controller, &core::AiChatController::inputChanged, this, [this](const QString &text) {
        if (m_input->text() != text)
            m_input->setText(text);
    });
    // Initial state is pulled after connecting, and restyle runs last, once every widget it
    // touches exists.
    m_input->setText(controller.input());
    showSnippets();
    showThinking(controller.isThinking());
    restyle();
}

QWidget *AiChatPanel::buildHeader()
{
    auto *header = new QWidget(this);
    auto *title = new QLabel(QStringLiteral("AI Assistant"), header);
    title->setObjectName(QStringLiteral("aiTitle"));
    title->setFont(AppTheme::headingFont(17, QFont::Bold));
    title->setProperty("role", QStringLiteral("heading"));

    m_close = new QToolButton(header);
    m_close->setObjectName(QStringLiteral("aiCloseButton"));
    m_close->setAccessibleName(QStringLiteral("Close AI Assistant"));
    m_close->setToolTip(QStringLiteral("Close"));
    m_close->setCursor(Qt::PointingHandCursor);
    m_close->setIconSize(QSize(20, 20));
    // Closing goes through the controller's toggle; the panel never hides itself.
    connect(m_close, &QToolButton::clicked, this, [this] { m_controller.togglePanel(); });

    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(title, 1);
    row->addWidget(m_close);
    return header;
}

QWidget *AiChatPanel::buildConversation()
{
    auto *frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("aiConversationFrame"));
    m_conversation = new QScrollArea(frame);
    m_conversation->setObjectName(QStringLiteral("aiConversation"));
    m_conversation->setAccessibleName(QStringLiteral("Conversation"));
    m_conversation->setWidgetResizable(true);
    m_conversation->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_conversation->setFrameShape(QFrame::NoFrame);
    m_conversation->viewport()->setAutoFillBackground(false);

    // No parent here: setWidget below hands the content to the scroll area.
    auto *content = new QWidget;
    m_messages = new QVBoxLayout(content);
    m_messages->setContentsMargins(Spacing::s, Spacing::s, Spacing::s, Spacing::s);
    m_messages->setSpacing(Spacing::s);

    // The thinking indicator is the last row, under the newest message.
    m_thinking = new QFrame(content);
    m_thinking->setObjectName(QStringLiteral("aiThinking"));
    m_thinking->setProperty("bubble", QStringLiteral("assistant"));
    m_thinking->setAccessibleName(QStringLiteral("The assistant is thinking"));
    auto *ring = new ProgressRing(16, m_thinking);
    auto *thinkingText = new QLabel(QStringLiteral("Thinking…"), m_thinking);
    thinkingText->setProperty("role", QStringLiteral("muted"));
    thinkingText->setStyleSheet(
        QStringLiteral("background: transparent; border: none; padding: 0;"));
    auto *thinkingRow = new QHBoxLayout(m_thinking);
    // The bubble's padding already spaces it.
    thinkingRow->setContentsMargins(0, 0, 0, 0);
    thinkingRow->setSpacing(Spacing::s);
    thinkingRow->addWidget(ring);
    thinkingRow->addWidget(thinkingText);
    auto *thinkingLine = new QHBoxLayout;
    thinkingLine->addWidget(m_thinking);
    thinkingLine->addStretch(1);
    m_messages->addLayout(thinkingLine);
    // The snippets follow the reply they belong to and scroll with the conversation, which
    // keeps the whole height of the panel instead of what a fixed row would leave it.
    m_messages->addWidget(buildSnippets(content));
    // The layout ends with exactly three fixed items, the thinking row, the snippet section and
    // this stretch; addBubble counts on that.
    m_messages->addStretch(1);

    m_conversation->setWidget(content);
    // Stay at the newest message as the conversation grows.
    QScrollBar *bar = m_conversation->verticalScrollBar();
    // Fires whenever the content height changes; jumping to the maximum keeps the newest message
    // in view, and brings a user who had scrolled up back to the bottom.
    connect(bar, &QScrollBar::rangeChanged, this, [bar](int, int max) { bar->setValue(max); });

    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(m_conversation);
    return frame;
}

QWidget *AiChatPanel::buildSnippets(QWidget *parent)
{
    m_snippetSection = new QWidget(parent);
    m_snippetSection->setObjectName(QStringLiteral("aiSnippets"));
    auto *divider = new QFrame(m_snippetSection);
    divider->setProperty("role", QStringLiteral("divider"));
    auto *heading = new QLabel(QStringLiteral("Copy-ready snippets"), m_snippetSection);
    heading->setObjectName(QStringLiteral("aiSnippetsHeading"));
    heading->setFont(AppTheme::headingFont(14, QFont::DemiBold));
    heading->setProperty("role", QStringLiteral("heading"));

    auto *scroller = new QScrollArea(m_snippetSection);
    scroller->setObjectName(QStringLiteral("aiSnippetRow"));
    scroller->setAccessibleName(QStringLiteral("Copy-ready snippets"));
    scroller->setFixedHeight(snippetRowHeight);
    scroller->setWidgetResizable(true);
    scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->viewport()->setAutoFillBackground(false);
    // Parentless until setWidget, like the conversation content.
    auto *cards = new QWidget;
    m_cardRow = new QHBoxLayout(cards);
    m_cardRow->setContentsMargins(0, 0, 0, 12); // room for the scroll bar under the cards
    m_cardRow->setSpacing(Spacing::s);
    // The trailing stretch keeps the cards packed to the left; showSnippets inserts before it.
    m_cardRow->addStretch(1);
    scroller->setWidget(cards);

    auto *column = new QVBoxLayout(m_snippetSection);
    column->setContentsMargins(0, Spacing::xs, 0, 0);
    column->setSpacing(Spacing::s);
    column->addWidget(divider);
    column->addWidget(heading);
    column->addWidget(scroller);
    return m_snippetSection;
}

QWidget *AiChatPanel::buildInputRow()
{
    auto *row = new QWidget(this);
    m_input = new QLineEdit(row);
    m_input->setObjectName(QStringLiteral("aiInput"));
    m_input->setPlaceholderText(QStringLiteral("Ask the AI assistant..."));
    m_input->setAccessibleName(QStringLiteral("Ask the AI assistant"));
    m_input->setClearButtonEnabled(false);
    // textEdited fires only for user edits, so the controller hears of typing without hearing back
    // its own setText calls.
    connect(m_input, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_controller.setInput(text);
    });
    connect(m_input, &QLineEdit::returnPressed, this, &AiChatPanel::submit);

    m_send = new QToolButton(row);
    m_send->setObjectName(QStringLiteral("aiSendButton"));
    m_send->setAccessibleName(QStringLiteral("Send"));
    m_send->setToolTip(QStringLiteral("Send"));
    m_send->setCursor(Qt::PointingHandCursor);
    m_send->setFixedSize(sendSize, sendSize);
    m_send->setIconSize(QSize(18, 18));
    connect(m_send, &QToolButton::clicked, this, &AiChatPanel::submit);
    // The ring is a child lying on top of the send button and stands in for its icon while a reply
    // is awaited.
    m_sending = new ProgressRing(18, m_send);
    // Centres the ring in the button: a hint 18 pixels wide gives an offset of (38 - 18) / 2 = 10.
    m_sending->move((sendSize - m_sending->sizeHint().width()) / 2,
                    (sendSize - m_sending->sizeHint().height()) / 2);
    m_sending->resize(m_sending->sizeHint());
    m_sending->hide();

    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, Spacing::xs, 0, 0);
    layout->setSpacing(Spacing::s);
    layout->addWidget(m_input, 1);
    layout->addWidget(m_send);
    return row;
}

void AiChatPanel::addBubble(const core::AiChatMessage &message)
{
    // Parented to the scroll content so it is laid out and scrolled with the conversation.
    auto *bubble = new QLabel(m_conversation->widget());
    bubble->setObjectName(message.isUser ? QStringLiteral("userBubble")
                                         : QStringLiteral("assistantBubble"));
    bubble->setProperty("bubble",
                        message.isUser ? QStringLiteral("user") : QStringLiteral("assistant"));
    // Replies come from outside: never read as markup, whatever they hold.
    bubble->setTextFormat(Qt::PlainText);
    bubble->setText(message.text);
    bubble->setWordWrap(true);
    bubble->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    bubble->setAccessibleDescription(message.isUser ? QStringLiteral("Your question")
                                                    : QStringLiteral("Assistant's reply"));
    auto *line = new QHBoxLayout;
    // A stretch before a user bubble pushes it to the right; after an assistant bubble it keeps it
    // on the left.
    if (message.isUser)
        line->addStretch(1);
    line->addWidget(bubble);
    if (!message.isUser)
        line->addStretch(1);
    // Above the thinking row, the snippets and the closing stretch.
    m_messages->insertLayout(m_messages->count() - 3, line);
    m_bubbles.append(bubble);
    // Sizes the new bubble at once instead of waiting for the next resize.
    fitToWidth();
}

void AiChatPanel::showSnippets()
{
    // Old cards are deleted outright and rebuilt from the controller's current list, so the strip
    // never mixes snippets from two replies.
    qDeleteAll(m_cards);
    m_cards.clear();
    const QList<core::AiSnippet> &snippets = m_controller.snippets();
    for (const core::AiSnippet &snippet : snippets) {
        auto *card = new SnippetCard(snippet, m_cardRow->parentWidget());
        connect(card, &SnippetCard::copyRequested, this, [this](const QString &command) {
            m_controller.copyText(command);
        });
        // count() - 1 places each card before the trailing stretch, keeping the controller's
        // order.
        m_cardRow->insertWidget(m_cardRow->count() - 1, card);
        m_cards.append(card);
    }
    // An empty list hides the whole section, divider and heading included.
    m_snippetSection->setVisible(!snippets.isEmpty());
    fitToWidth();
}

void AiChatPanel::showThinking(bool thinking)
{
    m_thinking->setVisible(thinking);
    // Sending is disabled while thinking, and restyle clears the button's icon so the ring shows
    // alone.
    m_send->setEnabled(!thinking);
    m_sending->setVisible(thinking);
    restyle();
}

void AiChatPanel::submit()
{
    // The controller ignores this while a reply is awaited, and keeps the text.
    m_controller.setInput(m_input->text());
    m_controller.submitQuery();
}

void AiChatPanel::fitToWidth()
{
    // Example: a 400-pixel panel allows bubbles up to 310 wide and makes each card 220 wide.
    const int bubbleWidth = bubbleWidthFor(width());
    for (QLabel *bubble : std::as_const(m_bubbles)) {
        bubble->setMaximumWidth(bubbleWidth);
        // The minimum is the natural width capped at the maximum: a 178-pixel line keeps a snug
        // 178-pixel bubble, while a longer one is pinned at 310 and wraps.
        bubble->setMinimumWidth(qMin(naturalWidth(*bubble), bubbleWidth));
    }
    const int cardWidth = cardWidthFor(width());
    for (SnippetCard *card : std::as_const(m_cards))
        card->setFixedWidth(cardWidth);
}

void AiChatPanel::scrollToEnd()
{
    QScrollBar *bar = m_conversation->verticalScrollBar();
    bar->setValue(bar->maximum());
}

void AiChatPanel::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    fitToWidth();
}

void AiChatPanel::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    // Messages may have arrived while the panel was hidden, so it jumps to the newest one and puts
    // focus in the input.
    scrollToEnd();
    m_input->setFocus();
}

bool AiChatPanel::event(QEvent *event)
{
    // The base class handles the event first, so restyle reads the updated palette or style.
    const bool handled = QFrame::event(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        restyle();
    return handled;
}

void AiChatPanel::restyle()
{
    // Style events arrive while the constructor is still building the rows.
    if (!m_sending)
        return;
    const ThemeColors colors = ThemeColors::of(*this);
    const QString sheet = sheetFor(colors);
    // Setting a sheet changes the style, which would come back here.
    if (styleSheet() != sheet)
        setStyleSheet(sheet);
    m_close->setIcon(Icons::icon(MaterialIcon::close, colors.muted));
    // While thinking the icon is cleared, so only the ring is drawn on the button.
    m_send->setIcon(m_controller.isThinking() ? QIcon()
                                              : Icons::icon(MaterialIcon::send, colors.onPrimary));
    // The waiting button is greyed, and the ring on it in the primary colour.
    m_sending->setColor(colors.primary);
}

} // namespace corvane::ui
