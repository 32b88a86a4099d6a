/*
 * Edits the controller's pending filter condition through a column box, an operator box and a
 * value field, and forwards Add and Clear clicks to the controller. User edits go straight to the
 * controller's setters. The controller's change signals and the page's column list come back
 * through showState, which rewrites every control from the controller. The m_showing flag marks
 * those rewrites so that textChanged does not echo them back to the controller.
 */
#include "ui/database/filter_panel.h"

#include "core/database/database_controller.h"
#include "core/database/filter_condition.h"
#include "ui/theme/spacing.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace corvane::ui {

namespace {

// These operators take no value, and showState disables the value field while one is chosen.
bool testsNull(const QString &op)
{
    return op == QLatin1String("IS NULL") || op == QLatin1String("IS NOT NULL");
}

} // namespace

FilterPanel::FilterPanel(core::DatabaseController &controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_column(new QComboBox(this))
    , m_operator(new QComboBox(this))
    , m_value(new QLineEdit(this))
    , m_add(new QPushButton(QStringLiteral("Add Filter"), this))
    , m_clear(new QPushButton(QStringLiteral("Clear All"), this))
{
    setObjectName(QStringLiteral("filterPanel"));
    setFixedHeight(panelHeight);
    m_column->setObjectName(QStringLiteral("filterColumn"));
    m_column->setAccessibleName(QStringLiteral("Column"));
    m_column->setPlaceholderText(QStringLiteral("Column"));
    m_column->setFixedWidth(150);
    m_operator->setObjectName(QStringLiteral("filterOperator"));
    m_operator->setAccessibleName(QStringLiteral("Operator"));
    m_operator->addItems(core::FilterCondition::operators());
    m_operator->setFixedWidth(100);
    m_value->setObjectName(QStringLiteral("filterValue"));
    m_value->setAccessibleName(QStringLiteral("Value"));
    m_value->setPlaceholderText(QStringLiteral("Value"));
    m_value->setFixedWidth(200);
    m_add->setObjectName(QStringLiteral("addFilterButton"));
    m_add->setProperty("kind", QStringLiteral("primary"));
    m_clear->setObjectName(QStringLiteral("clearFiltersButton"));
    m_clear->setProperty("kind", QStringLiteral("text"));
    for (QWidget *control :
         std::initializer_list<QWidget *>{m_column, m_operator, m_value, m_add, m_clear}) {
        control->setFixedHeight(32);
        control->setStyleSheet(QStringLiteral("padding-top: 2px; padding-bottom: 2px;"));
    }

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(Spacing::m, Spacing::xs, Spacing::m, Spacing::xs);
    row->setSpacing(Spacing::s);
    row->addWidget(m_column);
    row->addWidget(m_operator);
    row->addWidget(m_value);
    row->addWidget(m_add);
    row->addWidget(m_clear);
    row->addStretch(1);

    // activated fires only on a user's choice, not on setCurrentIndex, so the index changes made
    // in showState do not loop back into the controller.
    connect(m_column, &QComboBox::activated, this, [this](int index) {
        m_controller.setFilterColumn(m_column->itemText(index));
    });
    connect(m_operator, &QComboBox::activated, this, [this](int index) {
        // A negative index is sent as "=".
        m_controller.setFilterOperator(index < 0 ? QStringLiteral("=")
                                                 : m_operator->itemText(index));
    });
    connect(m_value, &QLineEdit::textChanged, this, [this](const QString &text) {
        // textChanged also fires on setText, so text written by showState is filtered out by the
        // m_showing guard.
        if (!m_showing)
            m_controller.setFilterValue(text);
    });
    // Pressing Enter in the value field acts as a click on Add Filter.
    connect(m_value, &QLineEdit::returnPressed, m_add, &QPushButton::click);
    connect(m_add, &QPushButton::clicked, this, [this] { m_controller.addFilterCondition(); });
    connect(m_clear, &QPushButton::clicked, this, [this] { m_controller.clearAllFilters(); });

    using C = core::DatabaseController;
    connect(&m_controller.pageState(),
            &core::TablePageState::columnsChanged,
            this,
            &FilterPanel::showColumns);
    for (auto signal : {&C::filterColumnChanged, &C::filterOperatorChanged, &C::filterValueChanged})
        connect(&m_controller, signal, this, &FilterPanel::showState);
    connect(&m_controller, &C::filterConditionsChanged, this, &FilterPanel::showState);
    // Filling the boxes once at construction means the panel is correct before any signal arrives.
    showColumns();
}

void FilterPanel::showColumns()
{
    // Clearing and refilling resets the box's selection, so showState runs afterwards to select
    // the controller's column again.
    m_column->clear();
    m_column->addItems(m_controller.pageState().columns());
    showState();
}

void FilterPanel::showState()
{
    m_showing = true;
    // If the controller's column is not in the list, indexOf gives -1 and the box falls back to
    // its "Column" placeholder.
    m_column->setCurrentIndex(
        m_controller.pageState().columns().indexOf(m_controller.filterColumn()));
    const int op = core::FilterCondition::operators().indexOf(m_controller.filterOperator());
    // An operator that is not in the list shows the first entry.
    m_operator->setCurrentIndex(op < 0 ? 0 : op);
    // The text is written only when it differs, so typing does not reset the field's cursor.
    if (m_value->text() != m_controller.filterValue())
        m_value->setText(m_controller.filterValue());
    m_value->setEnabled(!testsNull(m_controller.filterOperator()));
    // Clear All is shown only while at least one condition is in force.
    m_clear->setVisible(!m_controller.filterConditions().isEmpty());
    m_showing = false;
}

} // namespace corvane::ui
