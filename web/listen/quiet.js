// Asks the synthesizer library not to print its banner in the console; it
// reads this as it loads, so this module is imported before it.
globalThis.TONE_SILENCE_LOGGING = true;
