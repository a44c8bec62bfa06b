#pragma once

// Puts the item back at the place it had in the list (an index that an earlier
// removal gave), or at the end when the place lies outside the list: -1 for
// none, or the list is shorter now.
template <typename List, typename Item>
void insertAtPlace(List &list, int place, const Item &item)
{
    list.insert(place >= 0 && place <= list.size() ? place : list.size(), item);
}
