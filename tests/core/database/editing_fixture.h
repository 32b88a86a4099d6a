/*
 * Sets up the record-editing tests. The fake session is primed with exact replies for every
 * statement that logging in, choosing shop and opening a table sends, and a DatabaseController is
 * then built over recording and scripted ports. Tests call openItems to run that flow to its end,
 * and acceptUpdate to pre-answer an UPDATE before triggering it. Toasts are read back through the
 * recording toaster.
 */
#pragma once

// A database browser over a fake server, logged in with the table "items" of the database
// "shop" open: one column of each kind the editors type differently, and a page of three rows.

#include "core/app/route_names.h"
#include "core/database/database_controller.h"
#include "core/database/key_column.h"
#include "core/database/mysql_over_ssh_service.h"
#include "core/database/schema_statements.h"
#include "support/await_task.h"
#include "support/fake_database_session.h"
#include "support/local_data.h"
#include "support/recording_ports.h"
#include "support/scripted_database_dialogs.h"
#include "support/scripted_record_dialogs.h"

#include <QTest>

#include <memory>

namespace corvane::test {

struct EditingFixture
{
    // Header row of every DESCRIBE answer that serve builds.
    static inline const QStringList describeColumns{
        "Field", "Type", "Null", "Key", "Default", "Extra"};
    // One DESCRIBE row per column: field, type, null, key, default, extra. Only id is a primary
    // key, and only id auto-increments.
    static inline const QList<QStringList> itemColumns{
        {"id", "int(11)", "NO", "PRI", "NULL", "auto_increment"},
        {"code", "varchar(10)", "YES", "", "NULL", ""},
        {"amount", "decimal(30,10)", "YES", "", "NULL", ""},
        {"qty", "int(10) unsigned", "YES", "", "NULL", ""},
        {"is_active", "tinyint(1)", "YES", "", "NULL", ""},
        {"created", "datetime", "YES", "", "NULL", ""},
        {"doc", "json", "YES", "", "NULL", ""},
        {"note", "text", "YES", "", "NULL", ""}};
    // Cell texts in itemColumns order, kept exactly as the server sends them. They include the
    // leading zeros of "02134", a decimal with 30 significant digits (more than a double holds),
    // and both the word NULL and an empty string as cell texts.
    static inline const QList<QStringList> itemRows{
        {"1",
         "02134",
         "12345678901234567890.0123456789",
         "5",
         "1",
         "2024-01-15 09:30:00",
         "{\"a\": 1}",
         "first"},
        {"2", "00000", "1.5000000000", "NULL", "0", "NULL", "NULL", "NULL"},
        {"3", "abc", "0.0000000000", "7", "NULL", "2024-03-20 23:59:59", "[1, 2]", ""}};

    // The record dialogs are the scripted ones unless others are given.
    explicit EditingFixture(core::RecordDialogs *forms = nullptr)
    {
        // A database route on the navigator stack, as the page is opened with; its serverId
        // matches the id handed to the controller below.
        navigator.stack.append(
            {core::routes::database, QVariantMap{{"host", "example.org"}, {"serverId", "42"}}});
        session->reply(core::SchemaStatements::showDatabases(), QStringLiteral("Database\nshop\n"));
        session->reply(core::SchemaStatements::selectDatabase(),
                       QStringLiteral("DATABASE()\nshop\n"));
        // Three tables are listed. items and loose are served below: loose has a single label
        // column, one row and no primary key columns.
        session->reply(core::SchemaStatements::tables(),
                       FakeDatabaseSession::batch(
                           {"TABLE_NAME", "TABLE_COMMENT", "TABLE_ROWS", "DATA_LENGTH", "ENGINE"},
                           {{"items", "", "3", "16384", "InnoDB"},
                            {"users", "", "2", "16384", "InnoDB"},
                            {"loose", "", "1", "16384", "InnoDB"}}));
        serve(QStringLiteral("items"), itemColumns, itemRows, {{"id", "int"}});
        serve(QStringLiteral("loose"),
              {{"label", "varchar(20)", "YES", "", "NULL", ""}},
              {{"same"}},
              {});
        // The ports are built from the members above. controller is declared last, so it is built
        // after them and destroyed before them.
        controller = std::make_unique<core::DatabaseController>(
            core::DatabaseController::Ports{
                navigator, toaster, dialogs, forms ? *forms : recordDialogs},
            QStringLiteral("42"),
            session,
            *local.vault,
            *local.storage);
    }

    // Answers the statements that opening the table sends.
    void serve(const QString &table,
               const QList<QStringList> &columns,
               const QList<QStringList> &rows,
               const QList<QStringList> &key)
    {
        // Each statement is rebuilt with the same SchemaStatements call the controller uses, so a
        // reply is matched by its text. The count equals the number of rows given, and the page
        // reply covers page 0 of 20 rows with no filter or order.
        session->reply(core::SchemaStatements::describe(table),
                       FakeDatabaseSession::batch(describeColumns, columns));
        session->reply(core::SchemaStatements::primaryKeyColumns(table),
                       FakeDatabaseSession::batch({"COLUMN_NAME", "DATA_TYPE"}, key));
        session->reply(core::SchemaStatements::rowCount(table, {}),
                       QStringLiteral("COUNT(*)\n%1\n").arg(rows.size()));
        // The select list comes from each column's name and type, as the controller builds it from
        // DESCRIBE, so the page statement text lines up.
        QList<core::SchemaStatements::ColumnType> types;
        QStringList names;
        for (const QStringList &column : columns) {
            types.append({column.at(0), column.at(1)});
            names.append(column.at(0));
        }
        session->reply(core::SchemaStatements::selectPage(
                           core::SchemaStatements::selectList(types), table, {}, {}, 20, 0),
                       FakeDatabaseSession::batch(names, rows));
    }

    void openItems(const QString &table = QStringLiteral("items"))
    {
        // onInit connects the session asynchronously, so the fixture waits for it before logging
        // in. It then chooses shop and opens the table, awaiting each step before the next.
        controller->onInit();
        QTRY_VERIFY(session->connected);
        awaitTask(
            controller->connectDatabase(core::DatabaseConnection{"127.0.0.1", 3306, "app", "pw"}));
        awaitTask(controller->selectDatabase(QStringLiteral("shop")));
        awaitTask(controller->selectTable(table));
    }

    // Lets the update of the row's key succeed, reporting one changed row.
    QString acceptUpdate(const core::RecordValues &values,
                         const core::SqlRow &row,
                         const core::KeyColumns &key = {{"id", "int"}})
    {
        // The statement depends on the values, the key columns and the row the key is read from.
        // The controller must act with the same arguments for this reply to be used. The returned
        // text lets a test check what was sent.
        const QString sql
            = core::SchemaStatements::update(QStringLiteral("items"), values, key, row);
        session->reply(sql, QStringLiteral("affected\n1\n"));
        return sql;
    }

    QString lastToast() const { return toaster.last(); }

    LocalData local;
    RecordingNavigator navigator;
    RecordingToaster toaster;
    ScriptedDatabaseDialogs dialogs;
    ScriptedRecordDialogs recordDialogs;
    // Shared, so the test can add replies and inspect sent statements after the controller has
    // taken its copy of the pointer.
    std::shared_ptr<FakeDatabaseSession> session = std::make_shared<FakeDatabaseSession>();
    std::unique_ptr<core::DatabaseController> controller;
};

} // namespace corvane::test
