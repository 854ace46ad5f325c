#pragma once
#include <windows.h>

class PhonebookDB;

// The binding's messages owned by one window for as long as the object lives: the owner the binding had
// is noted at construction and given back at destruction. A dialog keeps one from WM_INITDIALOG until its
// window goes, so that the binding's messages are modal over it meanwhile.
class MessageOwnerScope
{
public:
    MessageOwnerScope(PhonebookDB& db, HWND owner);
    ~MessageOwnerScope();
    MessageOwnerScope(const MessageOwnerScope&) = delete;
    MessageOwnerScope& operator=(const MessageOwnerScope&) = delete;

private:
    PhonebookDB& m_db;
    HWND m_previous;
};
