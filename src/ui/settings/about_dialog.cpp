/*
 * Builds the about box as a QMessageBox with a painted logo, a rich-text heading that carries the
 * version, a bulleted feature list under it, and a single OK button.
 */
#include "ui/settings/about_dialog.h"

#include "ui/widgets/icons.h"

#include <QPainter>
#include <QPainterPath>

namespace corvane::ui {

namespace {

// The storage glyph, white on a blue rounded square.
QPixmap logo(qreal ratio)
{
    constexpr int size = 64;
    // Sized in device pixels and tagged with the ratio, so at ratio 2 it holds 128 by 128 pixels
    // but draws as 64 by 64 logical ones.
    QPixmap square(QSize(size, size) * ratio);
    square.setDevicePixelRatio(ratio);
    square.fill(Qt::transparent);
    QPainter painter(&square);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(0, 0, size, size), 14, 14);
    painter.fillPath(shape, QColor::fromRgba(0xFF0575E6));
    const QPixmap glyph = Icons::pixmap(MaterialIcon::storage, Qt::white, 36, ratio);
    // The 36-pixel glyph is centred with a 14-pixel inset on each side.
    painter.drawPixmap((size - 36) / 2, (size - 36) / 2, glyph);
    return square;
}

} // namespace

const QString AboutDialog::version = QStringLiteral("Version 1.0.0 (Build 101)");

AboutDialog::AboutDialog(QWidget *parent)
    : QMessageBox(parent)
{
    setObjectName(QStringLiteral("aboutDialog"));
    setWindowTitle(QStringLiteral("About Corvane"));
    setIconPixmap(logo(devicePixelRatioF()));
    setTextFormat(Qt::RichText);
    // The text is rich, so the version is escaped before it goes into the markup.
    setText(QStringLiteral("<h3>Corvane</h3><p>%1</p>").arg(version.toHtmlEscaped()));
    // The ampersand is written as an entity because the informative text is rich text too.
    const QStringList features = {
        QStringLiteral("• SSH Server Management"),
        QStringLiteral("• SQL Server Management"),
        QStringLiteral("• Monitor Server Management"),
        QStringLiteral("• File Management Management"),
        QStringLiteral("• Quick Command Shortcuts"),
        QStringLiteral("• Command History &amp; Logs"),
        QStringLiteral("• Biometric Security"),
        QStringLiteral("• Dark Mode Support"),
    };
    setInformativeText(QStringLiteral("<p><b>Features:</b><br>%1</p><p><i>Made with ❤️ for "
                                      "developers</i></p>")
                           .arg(features.join(QStringLiteral("<br>"))));
    setStandardButtons(QMessageBox::Ok);
}

} // namespace corvane::ui
