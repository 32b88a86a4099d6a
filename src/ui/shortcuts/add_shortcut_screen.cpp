/*
 * Shows the full-page form that adds a shortcut or, when one is given, edits it. The constructor
 * builds the header and the scrolling form, then fills the fields from the original. save checks
 * the required fields and builds either a new model or a changed copy of the original. It awaits
 * the ShortcutController and closes the page on success, while m_saving keeps a second save from
 * starting meanwhile.
 */
#include "ui/shortcuts/add_shortcut_screen.h"

#include "core/app/system_clock.h"
#include "core/app/toaster.h"
#include "core/shortcuts/shortcut_controller.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/spacing.h"
#include "ui/widgets/action_button.h"
#include "ui/widgets/glyph_button.h"
#include "ui/widgets/icons.h"
#include "ui/widgets/page_header.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace corvane::ui {

namespace {

constexpr auto labelGlyph = static_cast<MaterialIcon>(0xe892);    // "label"
constexpr auto categoryGlyph = static_cast<MaterialIcon>(0xe574); // "category"

// Gives the height for exactly lines lines: line spacing times lines, plus a fixed 10 pixels, plus
// the document margin on both sides. With a 17-pixel line spacing, 3 lines and a margin of 4, that
// is 51 + 10 + 8 = 69.
int heightForLines(const QPlainTextEdit &edit, int lines)
{
    return QFontMetrics(edit.font()).lineSpacing() * lines + 2 * (4 + 1)
           + 2 * int(edit.document()->documentMargin());
}

} // namespace

AddShortcutScreen::AddShortcutScreen(QWidget &host,
                                     core::ShortcutController &controller,
                                     core::Toaster &toaster,
                                     std::optional<core::ShortcutModel> shortcut,
                                     std::shared_ptr<const core::Clock> clock)
    : OverlayDialog(host, Placement::fullPage)
    , m_controller(controller)
    , m_toaster(toaster)
    , m_original(std::move(shortcut))
    , m_clock(core::SystemClock::orDefault(std::move(clock)))
{
    setObjectName(QStringLiteral("addShortcutScreen"));
    panelLayout()->setSpacing(0);
    panelLayout()->addWidget(buildAppBar());
    auto *scroll = new QScrollArea(panel());
    scroll->setObjectName(QStringLiteral("formScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(buildForm());
    panelLayout()->addWidget(scroll, 1);
    // Focus is set after buildForm, because m_name exists only from then on.
    setFocusWidget(m_name);

    if (m_original) {
        m_name->setText(m_original->name);
        // Puts the start of a long name in view rather than its end.
        m_name->setCursorPosition(0);
        m_command->setPlainText(m_original->command);
        // findText needs an exact match. A stored category missing from
        // ShortcutModel::categories() gives -1 and takes the other branch.
        const int index = m_category->findText(m_original->category);
        if (index >= 0) {
            m_category->setCurrentIndex(index);
        } else {
            // A category read from storage that the form does not offer stays as it was.
            m_category->addItem(m_original->category);
            // The added item is last, so count() - 1 selects it, and a save writes the category
            // back unchanged.
            m_category->setCurrentIndex(m_category->count() - 1);
        }
        // A missing description shows as an empty field, which save turns back into none.
        m_description->setPlainText(m_original->description.value_or(QString()));
    }
}

AddShortcutScreen::~AddShortcutScreen() = default;

QWidget *AddShortcutScreen::buildAppBar()
{
    // m_original is already set by the initializer list, so the title can tell adding from
    // editing.
    auto *bar = new PageHeader(isEditMode() ? QStringLiteral("Edit Shortcut")
                                            : QStringLiteral("Add Shortcut"),
                               PageHeader::Back::shown,
                               panel());
    bar->setSpacing(Spacing::s);
    bar->setTrailingMargin(Spacing::l);
    // Back rejects the dialog and leaves the shortcuts untouched.
    connect(bar, &PageHeader::backClicked, this, &QDialog::reject);
    m_back = bar->backButton();
    m_title = bar->titleLabel();
    return bar;
}

QWidget *AddShortcutScreen::labelled(const QString &label,
                                     MaterialIcon glyph,
                                     QWidget *field,
                                     QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *icon = new GlyphButton(glyph, label, 18, GlyphButton::Tone::muted, box);
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    icon->setFocusPolicy(Qt::NoFocus);
    auto *caption = new QLabel(label, box);
    // The caption is named after its field, so nameField gives nameFieldLabel. Each field
    // therefore needs its object name before this call.
    caption->setObjectName(field->objectName() + QStringLiteral("Label"));
    QFont font = caption->font();
    font.setPixelSize(13);
    font.setWeight(QFont::DemiBold);
    caption->setFont(font);
    caption->setBuddy(field);
    // The field's accessible name is the caption text, and setBuddy above ties the two together.
    field->setAccessibleName(label);
    auto *head = new QHBoxLayout;
    head->setSpacing(2);
    head->addWidget(icon);
    head->addWidget(caption, 1);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addLayout(head);
    column->addWidget(field);
    return box;
}

QWidget *AddShortcutScreen::buildForm()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("formPage"));
    auto *form = new QWidget(page);
    form->setMaximumWidth(maxFormWidth);

    m_name = new QLineEdit(form);
    m_name->setObjectName(QStringLiteral("nameField"));
    m_name->setPlaceholderText(QStringLiteral("e.g., Restart Nginx"));
    m_name->setMinimumHeight(40);

    m_command = new QPlainTextEdit(form);
    m_command->setObjectName(QStringLiteral("commandField"));
    m_command->setPlaceholderText(QStringLiteral("e.g., sudo systemctl restart nginx"));
    m_command->setFont(AppTheme::monoFont(13));
    // Tab moves to the next field instead of typing a tab character.
    m_command->setTabChangesFocus(true);
    m_command->setFixedHeight(heightForLines(*m_command, 3));

    m_category = new QComboBox(form);
    m_category->setObjectName(QStringLiteral("categoryField"));
    m_category->addItems(core::ShortcutModel::categories());
    // New shortcuts start in the default category; in edit mode the constructor replaces it.
    m_category->setCurrentText(core::ShortcutModel::defaultCategory);
    m_category->setMinimumHeight(40);

    m_description = new QPlainTextEdit(form);
    m_description->setObjectName(QStringLiteral("descriptionField"));
    m_description->setPlaceholderText(QStringLiteral("What this command does"));
    m_description->setTabChangesFocus(true);
    m_description->setFixedHeight(heightForLines(*m_description, 2));

    m_save = new ActionButton(isEditMode() ? MaterialIcon::save : MaterialIcon::add,
                              isEditMode() ? QStringLiteral("Update Shortcut")
                                           : QStringLiteral("Add Shortcut"),
                              ActionButton::Kind::primary,
                              form);
    m_save->setObjectName(QStringLiteral("saveButton"));
    m_save->setMinimumHeight(44);
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    // Enter in the name field saves as the button does; save's own guard drops a start while
    // another save runs.
    connect(m_name, &QLineEdit::returnPressed, this, [this] { save(); });

    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Spacing::l);
    column->addWidget(labelled(QStringLiteral("Shortcut Name"), labelGlyph, m_name, form));
    column->addWidget(labelled(QStringLiteral("Command"), MaterialIcon::terminal, m_command, form));
    column->addWidget(labelled(QStringLiteral("Category"), categoryGlyph, m_category, form));
    column->addWidget(labelled(
        QStringLiteral("Description (Optional)"), MaterialIcon::description, m_description, form));
    column->addSpacing(Spacing::s);
    column->addWidget(m_save);

    // The form takes the page's width up to its limit, and stays centred beyond it.
    form->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *centre = new QHBoxLayout;
    centre->addStretch(1);
    // With stretch factors 1, 100 and 1, the form takes nearly all the free width until
    // maxFormWidth stops it. After that, the two side stretches split what is left.
    centre->addWidget(form, 100);
    centre->addStretch(1);
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(Spacing::l, Spacing::xl, Spacing::l, Spacing::xl);
    outer->addLayout(centre);
    // Keeps the form at the top of the scroll area.
    outer->addStretch(1);
    return page;
}

QString AddShortcutScreen::title() const
{
    return m_title->text();
}

QCoro::Task<> AddShortcutScreen::save()
{
    // A second press while the first save runs, or after it closed the page, saves nothing.
    if (m_saving || result() == QDialog::Accepted)
        co_return;
    const QString name = m_name->text();
    const QString command = m_command->toPlainText();
    // The check is on the raw text, so only an empty field fails. The page stays open after the
    // toast.
    if (name.isEmpty() || command.isEmpty()) {
        m_toaster.showError(QStringLiteral("Please fill all required fields"),
                            core::Toast::Role::Error);
        co_return;
    }
    const QString descriptionText = m_description->toPlainText();
    const std::optional<QString> description
        = descriptionText.isEmpty() ? std::nullopt : std::optional<QString>(descriptionText);
    const QString category = m_category->currentText();

    // The page may be deleted during the await; self is then null and nothing more is touched.
    QPointer<AddShortcutScreen> self(this);
    setSaving(true);
    bool saved = false;
    if (m_original) {
        // The edit starts from a copy of the original, so fields the form does not show are kept.
        // Only the icon code point is cleared.
        core::ShortcutModel changed = *m_original;
        changed.name = name;
        changed.command = command;
        changed.category = category;
        changed.description = description;
        changed.iconCodePoint.reset();
        auto updating = m_controller.updateShortcut(std::move(changed));
        saved = co_await updating;
    } else {
        auto adding = m_controller.addShortcut(
            core::ShortcutModel::create(name, command, category, description, *m_clock));
        saved = co_await adding;
    }
    if (!self)
        co_return;
    // Save is enabled again whether or not the controller stored the shortcut, so a failed save
    // can be retried.
    setSaving(false);
    // Closed by the user while the save ran: the save leaves every page as it is.
    if (saved && isVisible())
        accept();
}

void AddShortcutScreen::setSaving(bool saving)
{
    // save checks this flag. The disabled button stops clicks, but Enter in the name field still
    // reaches save.
    m_saving = saving;
    m_save->setEnabled(!saving);
}

} // namespace corvane::ui
