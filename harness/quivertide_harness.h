/*
 * Quivertide Benchmark: the harness plug-in interface.
 *
 * A harness drives the program through a shared library of its own, named on the command line:
 *
 *     quivertide -sash <library>[;<configuration text>]
 *
 * The arguments after "-sash" are joined by single blanks into one text; the part before the
 * first ";" is the library's path (taken as it is when it starts with "/", else against the
 * folder the program starts in; blanks around it are dropped), the rest is handed to the
 * library untouched. A shell needs the ";" quoted.
 *
 * The program loads the library, calls its entry "sashPluginInit" once and from then on asks
 * the table it returns for commands, one at a time, whenever it waits for the harness (at start
 * and after every run). Every call comes from the program's main thread, and the program waits
 * while a call runs. Pointers the program hands over are valid only during the call.
 *
 * Layout: the natural C layout of a 64-bit Linux program (LP64). Plain C; include it from C or
 * C++.
 */
#ifndef QUIVERTIDE_HARNESS_H
#define QUIVERTIDE_HARNESS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Type codes of values in settings, descriptions and results. */
enum {
    QT_HARNESS_TYPE_INTEGER = 2, /* int32_t */
    QT_HARNESS_TYPE_REAL = 3,    /* double */
    QT_HARNESS_TYPE_ENUM = 4,    /* a value given by its name (text) */
    QT_HARNESS_TYPE_SWITCH = 5   /* int32_t, 0 off or 1 on */
};

/* Codes `next_command` returns. */
enum {
    QT_HARNESS_QUIT = 0,               /* end the program */
    QT_HARNESS_DETACH = 1,             /* the harness lets go; the program goes on interactively */
    QT_HARNESS_DESCRIBE_SETTINGS = 2,  /* `describe_setting` for every graphics and display setting */
    QT_HARNESS_REPORT_SETTINGS = 3,    /* `report_setting` with the current value of each */
    QT_HARNESS_APPLY_SETTINGS = 4,     /* records from `next_setting` until it returns null */
    QT_HARNESS_LIST_BENCHMARKS = 5,    /* `report_benchmark` once per benchmark, in order */
    QT_HARNESS_RUN = 6                 /* run the benchmark named by the argument */
};
/* Codes above 6 are ignored: the program asks again. */

/*
 * A setting to apply, returned by `next_setting`. The key is the setting's name as
 * `describe_setting` gave it; the value is the member the type names. A record whose key or
 * name is null, whose type differs from the setting's, or whose value the setting refuses
 * changes nothing.
 */
typedef struct QtHarnessSetting {
    int32_t type;    /* QT_HARNESS_TYPE_* */
    const char* key;
    union {
        int32_t integer;  /* QT_HARNESS_TYPE_INTEGER and QT_HARNESS_TYPE_SWITCH */
        const char* name; /* QT_HARNESS_TYPE_ENUM */
        double real;      /* QT_HARNESS_TYPE_REAL */
    } value;
} QtHarnessSetting;

/*
 * One setting, or one value of an enumeration, handed to `describe_setting`. Enumerations come
 * as one record per value (type QT_HARNESS_TYPE_ENUM, `value_name` set); integers and reals
 * carry their inclusive range with `ranged` 0; enumerations and switches have `ranged` -1 and
 * zero bounds. Every record is filled afresh.
 */
typedef struct QtHarnessDescription {
    int32_t type;
    const char* key;
    const char* value_name; /* enumerations only, else null */
    union {
        int32_t integer;
        double real;
    } minimum;
    union {
        int32_t integer;
        double real;
    } maximum;
    int32_t ranged; /* 0: the bounds hold the range; -1: no range */
} QtHarnessDescription;

/*
 * The table the entry returns. `size` is sizeof the table as the library knows it: the program
 * copies at most sizeof(QtHarnessTable) bytes of it, so a shorter table of an older library
 * works, and null functions are never called. `next_command` is required.
 *
 * Values handed to `report_setting` and `report_result` point at an int32_t (integers and
 * switches), a double (reals) or are the text itself (enumerations: a `const char*` cast to
 * `const void*`).
 */
typedef struct QtHarnessTable {
    uint64_t size;
    /* The next command; QT_HARNESS_RUN stores the benchmark's name in *argument (a name no
     * benchmark has runs them all, one after the other). */
    int32_t (*next_command)(const char** argument);
    const QtHarnessSetting* (*next_setting)(void);
    void (*describe_setting)(const QtHarnessDescription* description);
    void (*report_setting)(const char* key, int32_t type, const void* value);
    void (*report_benchmark)(const char* name);
    /*
     * After a run, before `measurement_ended`. A finished run reports, in this order:
     * "ProgramVersion", "Processor", "GLRenderer", "GLVersion", "GLVendor" (texts),
     * "RenderWidth", "RenderHeight", "FrameCount" (integers), "FrameTime" (real: the summed
     * nominal frame time in frames of 1/30 s) and last "AvgFPS" (real, frames per second).
     * A run that could not be made reports only "Failed" (text: why) and is not measured.
     */
    void (*report_result)(const char* name, int32_t type, const void* value);
    /* The measured frames begin (called with 1). */
    void (*measurement_began)(int32_t value);
    /* Once per measured frame, with the summed nominal frame time before this frame (frames of
     * 1/30 s: clamped and stall-corrected scene time, not a clock). */
    void (*frame)(double nominal_time);
    void (*measurement_ended)(void);
    void (*reserved)(void); /* never called */
} QtHarnessTable;

/* The two version pairs the program passes to the entry. */
typedef struct QtHarnessVersion {
    uint32_t major;
    uint32_t minor;
} QtHarnessVersion;
#define QT_HARNESS_INTERFACE_VERSION {0, 2}
#define QT_HARNESS_TABLE_VERSION {0, 6}

/*
 * The entry every plug-in exports (with C linkage, default visibility). `configuration` is the
 * text after the first ";" (empty when there is none). Set *error to 0 when the library works
 * with these versions, otherwise to non-zero (the program then unloads it). Return the table,
 * which must stay valid until the library is unloaded; null, or a table without
 * `next_command`, is refused.
 */
typedef QtHarnessTable* (*QtHarnessEntry)(const char* configuration, int32_t* error, QtHarnessVersion interface_version,
                                          QtHarnessVersion table_version);
#define QT_HARNESS_ENTRY_NAME "sashPluginInit"

/*
 * Optional, outside the table (whose layout stays as older plug-ins have it): the plug-in's
 * verdict on the whole session. When the plug-in ends the program (command 0), the program
 * calls this export, if there is one, before it unloads the library; a non-zero result becomes
 * the program's exit status (a plug-in without it ends the program with 0).
 */
typedef int32_t (*QtHarnessExitStatus)(void);
#define QT_HARNESS_EXIT_STATUS_NAME "sashPluginExitStatus"

#ifdef __cplusplus
}
#endif

#endif /* QUIVERTIDE_HARNESS_H */
