/*
 * Copies and assignments of CIntPair and CPrintRequest from a pointer. A null source leaves the
 * target as it was, and assigning an object to itself is skipped.
 */
#include "image/PrintRequest.h"

// Given a null pointer, the pair keeps the zeros from its member initialisers.
CIntPair::CIntPair(const CIntPair* other) { CopyFrom(other); }

CIntPair& CIntPair::operator=(const CIntPair* other) {
    if (other != this)
        CopyFrom(other);
    return *this;
}

void CIntPair::Clear() {
    m_first = 0;
    m_second = 0;
}

void CIntPair::CopyFrom(const CIntPair* other) {
    if (!other)
        return;
    m_first = other->m_first;
    m_second = other->m_second;
}

CPrintRequest::CPrintRequest(const CPrintRequest* other) {
    // Reset runs first, so a null source still yields a request with one collated copy.
    Reset();
    if (other)
        CopyFrom(other);
}

CPrintRequest& CPrintRequest::operator=(const CPrintRequest* other) {
    if (other != this)
        CopyFrom(other);
    return *this;
}

void CPrintRequest::Reset() {
    SetRectEmpty(&m_area);
    m_firstFormat = 0;
    m_lastFormat = 0;
    m_header.clear();
    m_footer.clear();
    m_options = nullptr;
    m_copies = 1;
    m_collate = true;
}

void CPrintRequest::CopyFrom(const CPrintRequest* other) {
    if (!other || other == this)
        return;
    m_area = other->m_area;
    m_firstFormat = other->m_firstFormat;
    m_lastFormat = other->m_lastFormat;
    m_header = other->m_header;
    m_footer = other->m_footer;
    m_options = other->m_options;
    m_copies = other->m_copies;
    m_collate = other->m_collate;
}
