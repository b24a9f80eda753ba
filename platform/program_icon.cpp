/*
 * Draws the program icon with QPainter on a 32-unit design grid scaled to each pixmap size, and
 * gathers pixmaps of five sizes into one QIcon.
 */
#include "program_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace platform {

namespace {

QPixmap IconPixmap(int side) {
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Drawing coordinates are in units of a 32-pixel icon: at side 16 the scale is 0.5, at side 64
    // it is 2.
    const double s = side / 32.0;
    painter.scale(s, s);
    painter.setPen(QPen(QColor(0x1F, 0x3A, 0x68), 1.5));
    painter.setBrush(Qt::white);
    // The white tile is inset by half its 1.5 pen width, so its frame stays inside the pixmap.
    painter.drawRoundedRect(QRectF(1.5, 1.5, 29, 29), 4, 4);
    // The corridor around the plan, the plan and the consumption.
    painter.setPen(QPen(QColor(0x40, 0x60, 0xFF), 1.2, Qt::DotLine));
    painter.drawLine(QPointF(5, 12), QPointF(27, 12));
    painter.drawLine(QPointF(5, 22), QPointF(27, 22));
    painter.setPen(QPen(Qt::red, 2));
    painter.drawLine(QPointF(5, 17), QPointF(27, 17));
    QPainterPath fact;
    fact.moveTo(5, 20);
    fact.lineTo(10, 15);
    fact.lineTo(15, 19);
    fact.lineTo(20, 14);
    fact.lineTo(26, 8);
    painter.setPen(QPen(QColor(0x00, 0x80, 0x00), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(fact);
    return pixmap;
}

}  // namespace

QIcon ProgramIcon() {
    QIcon icon;
    for (const int side : {16, 24, 32, 48, 64}) {
        icon.addPixmap(IconPixmap(side));
    }
    return icon;
}

}  // namespace platform
