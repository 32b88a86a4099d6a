// Which files come back byte for byte from a text field, and the bytes an edit turns into.
#include "core/app/failure.h"
#include "core/files/editor_text.h"
#include "support/test_main.h"

#include <QTest>

using namespace corvane::core;

class TestEditorText final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row gives the file's bytes, the text the field must show, whether the file opens
    // read-only, text appended by an edit, and the bytes that edit must save. Read-only rows leave
    // the last two empty because roundTrip returns before using them.
    void roundTrip_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<QString>("typed"); // appended to the shown text
        QTest::addColumn<QByteArray>("saved");

        // The same character U+00A0 arrives here as two UTF-8 bytes and, in the next row, as the
        // single byte 0xA0. Each file is saved back in its own form, so the appended "c" stays one
        // byte in both.
        QTest::newRow("non-breaking space stays one")
            << QByteArray("a\xC2\xA0"
                          "b\n")
            << QStringLiteral("a\u00A0b\n") << false << QStringLiteral("c")
            << QByteArray("a\xC2\xA0"
                          "b\nc");
        QTest::newRow("byte 0xA0 in a one-byte-per-character file")
            << QByteArray("a\xA0"
                          "b\n")
            << QStringLiteral("a\u00A0b\n") << false << QStringLiteral("c")
            << QByteArray("a\xA0"
                          "b\nc");
        // Every break is CR LF, so the field shows plain LF. The typed "c\n" is saved with a CR LF
        // like the rest: "a\r\nb\r\n" plus "c\n" becomes "a\r\nb\r\nc\r\n".
        QTest::newRow("CR LF throughout is edited as plain breaks")
            << QByteArray("a\r\nb\r\n") << QStringLiteral("a\nb\n") << false
            << QStringLiteral("c\n") << QByteArray("a\r\nb\r\nc\r\n");
        QTest::newRow("plain LF") << QByteArray("a\nb") << QStringLiteral("a\nb") << false
                                  << QStringLiteral("\n") << QByteArray("a\nb\n");
        // From this row on, every row must open read-only. The text the field would hold could not
        // be turned back into exactly these bytes, so encode has to throw rather than write
        // something else.
        QTest::newRow("U+2028 line separator")
            << QByteArray("a\xE2\x80\xA8"
                          "b")
            << QStringLiteral("a\u2028b") << true << QString() << QByteArray();
        QTest::newRow("U+2029 paragraph separator")
            << QByteArray("a\xE2\x80\xA9"
                          "b")
            << QStringLiteral("a\u2029b") << true << QString() << QByteArray();
        QTest::newRow("lone CR") << QByteArray("a\rb\n") << QStringLiteral("a\rb\n") << true
                                 << QString() << QByteArray();
        QTest::newRow("lone CR in a one-byte-per-character file")
            << QByteArray("\xFF\r\n\r") << QStringLiteral("\u00FF\r\n\r") << true << QString()
            << QByteArray();
        QTest::newRow("mixed CR LF and LF") << QByteArray("a\r\nb\n") << QStringLiteral("a\r\nb\n")
                                            << true << QString() << QByteArray();
        // NUL is shown as U+2400, a different character, so saving the shown text could not give
        // the NUL byte back.
        QTest::newRow("NUL bytes are shown as a symbol")
            << QByteArray("a\0b", 3) << QStringLiteral("a\u2400b") << true << QString()
            << QByteArray();
        QTest::newRow("frame marks") << QByteArray("a\xEF\xB7\x90") << QStringLiteral("a\uFDD0")
                                     << true << QString() << QByteArray();
    }

    void roundTrip()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        QFETCH(bool, readOnly);
        QFETCH(QString, typed);
        QFETCH(QByteArray, saved);
        const EditorText text = EditorText::decode(bytes);
        QCOMPARE(text.text(), shown);
        // A reason is present exactly when the row expects read-only. A read-only file must also
        // carry a non-empty reason that the user can be shown.
        QCOMPARE(text.readOnlyReason().has_value(), readOnly);
        if (readOnly) {
            QVERIFY(!text.readOnlyReason()->isEmpty());
            QVERIFY_THROWS_EXCEPTION(Failure, text.encode(text.text()));
            return;
        }
        // Saving the unchanged text must give back the very bytes that were read, before any edit
        // is tried.
        QCOMPARE(text.encode(text.text()), bytes);
        QCOMPARE(text.encode(text.text() + typed), saved);
    }
};

CORVANE_TEST_MAIN(TestEditorText)
#include "tst_editor_text.moc"
