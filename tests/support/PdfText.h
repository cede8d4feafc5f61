#pragma once
// The text of a PDF as pdftotext (poppler-utils) lays it out on the page;
// empty when pdftotext is missing or fails. For the service report's tests.

#include <QString>

QString PdfText(const QString &fileName);
