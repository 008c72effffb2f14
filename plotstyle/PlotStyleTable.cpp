/*
 * Empties a plot style table back to its default settings, then fills it by handing a whole
 * zero-terminated text to the text reader.
 */
#include "PlotStyleTable.h"

#include <cstring>

#include "PlotStyleTextReader.h"

void CPlotStyleTable::Reset() {
    m_arrStyles.RemoveAll();
    m_arrCustomLineweights.RemoveAll();
    m_bAciTableAvailable = 0;
    m_nLineweightDisplayUnits = 1;
    m_strDescription.clear();
    m_strDescription.shrink_to_fit();
    m_dScaleFactor = 1.0;
    m_bApplyFactor = 0;
}

void CPlotStyleTable::ParseText(const char* pszText) {
    Reset();
    // Passing true as the last piece makes the reader also parse a final line that has no line
    // break after it.
    CPlotStyleTextReader(*this).Read(std::string_view(pszText, std::strlen(pszText)), true);
}
