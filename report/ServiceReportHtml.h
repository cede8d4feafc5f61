#pragma once
// The text of the service report as rich text for QTextDocument, in the
// current language: title page, identity, live values, cell overview with
// the cells, temperatures, flags set, parameters beside their defaults,
// configuration, the session's events and the stored alarm records. Every
// section says when it was read, or that it could not be read and why.
// The cell chart stands where ChartMark is; the PDF writer puts it there.

#include "model/ServiceReport.h"

#include <QString>

namespace ServiceReportHtml {

inline const QString ChartMark = QStringLiteral("[[cell-chart]]");

QString Build(const RServiceReport &report);

// "Battery pack service report – Pack 1, address 1 – <device code>": the
// line above the page number.
QString FooterText(const RServiceReport &report);

} // namespace ServiceReportHtml
