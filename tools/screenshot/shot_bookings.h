#pragma once
// Bookings typed into a booking form's logic as a user would, for the
// pictures that show lists and balances with real data.

#include <initializer_list>

#include "zelvaro/bookings/booking_form_logic.h"

struct ShotBooking {
    const char *date, *text, *amount, *soll, *haben;
};

// Fills the form's fields with the booking; the accounts as if typed.
inline void TypeShotBooking(zelvaro::bookings::BookingFormLogic& form, const ShotBooking& booking)
{
    form.dateText = booking.date;
    form.buchungstext.editText = booking.text;
    form.betragText = booking.amount;
    form.sollNummerText = booking.soll;
    form.OnSollNummerChange();
    form.habenNummerText = booking.haben;
    form.OnHabenNummerChange();
}

// Types and posts each booking; false when one was refused.
inline bool PostShotBookings(zelvaro::bookings::BookingFormLogic& form, std::initializer_list<ShotBooking> bookings)
{
    bool ok = true;
    for (const ShotBooking& booking : bookings) {
        TypeShotBooking(form, booking);
        ok = form.OnBuchen() && ok;
    }
    return ok;
}
