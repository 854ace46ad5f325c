/*
 * Points a PhonebookDB's messages at another window, then restores the previous owner on
 * destruction.
 */
#include "MessageOwnerScope.h"

#include "PhonebookDB.h"

MessageOwnerScope::MessageOwnerScope(PhonebookDB& db, HWND owner) : m_db(db), m_previous(db.GetOwnerWindow())
{
    m_db.SetOwnerWindow(owner);
}

MessageOwnerScope::~MessageOwnerScope()
{
    m_db.SetOwnerWindow(m_previous);
}
