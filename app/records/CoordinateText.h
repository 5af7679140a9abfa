#pragma once
// A birthplace's longitude or latitude as the user types and reads it: in
// decimal degrees, east and north positive. West and south are typed with a
// minus sign or a letter after the number ("-75.5", "75.5W", "75.5°W",
// "西经75.5"), and shown with the letter ("75.50°W"). Digits, point, sign and
// letters typed full-width by a Chinese input method count as the ASCII
// ones. Text that gives no coordinate gets the message telling why.

#include <QString>
#include <optional>

enum class CoordinateAxis { Longitude, Latitude };

struct CoordinateReading {
    std::optional<double> degrees;  // east or north positive; empty when the text gives none
    QString problem;                // the user's message when it gives none
};

CoordinateReading ReadCoordinate(CoordinateAxis axis, const QString &text);

// "116.30°E", "75.50°W", "33.87°S": two decimals, more when the value has
// them (up to six), so that what is shown is what is kept.
QString CoordinateText(CoordinateAxis axis, double degrees);
