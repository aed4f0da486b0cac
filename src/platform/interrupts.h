#pragma once
// Interrupt flag and interrupt vectors of the virtual PC.

using InterruptHandler = void (*)();

constexpr int kTimerVector = 8;

// Clears the interrupt flag; timer interrupts that fall due are held.
void disable();
// Sets the interrupt flag and delivers every held timer interrupt at its scheduled time.
void enable();

InterruptHandler getvect(int vector);
void setvect(int vector, InterruptHandler handler);
