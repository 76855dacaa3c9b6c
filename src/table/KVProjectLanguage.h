#pragma once

class TXlsFile;

// The project language is decided by the first worksheet: "Projekt" makes a
// German project, "Project" an English one. Returns the project text offset
// (10000 or 20000), or -1 when the first sheet is neither.
int gProjectLanguageOffsetOf(const TXlsFile &aWorkbook);
