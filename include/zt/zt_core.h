/* zt/zt_core.h: the C interface of the zt bet verifier (libzt_core.so).
 *
 * The library checks settled bets of provably fair games. A bet comes as two
 * JSON documents issued by the operator: the bet receipt and the settlement
 * transcript. zt_core_verify_bet recomputes every commitment they contain and
 * replays the game's outcome mapper, which must have been registered before,
 * from a game definition package (zt_core_register_gdp_package) or as a mapper
 * that accepts any outcome (zt_core_register_noop_mapper).
 *
 * Conventions that hold for every function below:
 *
 * - Result codes. Each working function returns 0 on success and a small
 *   positive code on failure: 1 an argument is unusable (NULL, not UTF-8, or an
 *   empty package), 2 a document or package could not be decoded, loaded or
 *   registered, 3 the bet failed verification. The functions of version 0.2 add
 *   4 (a bet's game has no registered mapper, in per-line results) and 5 (a
 *   package is not signed by a pinned key). ZT_CORE_OK and the other ZT_CORE_
 *   code macros below name them.
 *
 * - Last error. The library keeps one message slot for the whole process. Each
 *   working function empties it when it starts and, on failure, stores one
 *   message there; zt_core_last_error_message returns it. The slot is shared by
 *   all threads: the code a call returns is always its own, but the slot may
 *   already hold the message of another thread's later call, and the pointer
 *   you got is released by the next working call of any thread. A host that
 *   calls the library from several threads must make "call, then read and copy
 *   the message" one step of its own (for example under a mutex of its own), or
 *   read the message with zt_core_thread_last_error_message instead, which gives
 *   each thread the message of its own last failed call and needs no lock.
 *
 * - Memory. Arguments are borrowed for the duration of the call only; the
 *   library keeps copies of what it needs. The functions of version 0.1 never
 *   return memory you must free. The functions added in version 0.2 (further
 *   below) hand their results out in memory the library allocated, which stays
 *   valid until you pass it to its zt_core_free_* function, from any thread; the
 *   library never frees or changes it before that.
 *
 * - Text. Every text argument is a NUL-terminated UTF-8 string. Every message
 *   is NUL-terminated UTF-8.
 *
 * - Threads. Every function may be called from any thread at any time.
 *   Verifications run in parallel; registrations are ordered by the library's
 *   own lock and may run while verifications are in progress. No function starts
 *   a thread of its own: a host that wants several cores calls from several
 *   threads.
 *
 * - Failure inside the library. No error unwinds into the caller. An internal
 *   fault (memory exhausted) ends the process.
 *
 * - Version. ZT_CORE_VERSION_MAJOR, _MINOR, _PATCH and ZT_CORE_VERSION_STRING
 *   (from zt/zt_core_version.h, included below) give the version of the library
 *   these headers come with. The shared object is libzt_core.so.MAJOR; link with
 *   -lzt_core, or through pkg-config (zt_core) or CMake (find_package(zt_core),
 *   target zt::core).
 */
#ifndef ZT_ZT_CORE_H_
#define ZT_ZT_CORE_H_

#include <stddef.h>
#include <stdint.h>
#include <zt/zt_core_version.h>

#ifdef __cplusplus
extern "C" {
#endif

/* C++ hosts see the functions as noexcept: nothing ever unwinds out of them. */
#ifdef __cplusplus
#define ZT_CORE_NOEXCEPT noexcept
#else
#define ZT_CORE_NOEXCEPT
#endif

#if defined(ZT_CORE_BUILDING)
#define ZT_CORE_API __attribute__((visibility("default")))
#else
#define ZT_CORE_API
#endif

/* zt_core_verify_bet verifies the bet whose receipt JSON is |receipt_json| and
 * whose settlement transcript JSON is |transcript_json|.
 *
 * Returns 0 when the bet verified; the last-error slot is then empty.
 * Returns 1 when an argument is NULL ("null pointer received") or its bytes are
 * not valid UTF-8 ("input bytes are not valid UTF-8"); both arguments are
 * checked before either is decoded.
 * Returns 2 when a document does not decode: the message is
 * "failed to parse receipt: " or "failed to parse transcript: " followed by the
 * decoder's text, which ends with " at line L column C". The receipt is decoded
 * first. A document longer than 1 GiB is refused before decoding: its text is
 * "document exceeds 1 GiB at line 1 column 0".
 * Returns 3 when the bet fails verification: the message names the first check
 * that failed, for example "merkle proof failed to reconstruct reported root".
 * A bet whose game has no registered mapper fails with
 * "deterministic mapping verification not yet implemented for GDP <gdp_id>". */
ZT_CORE_API int32_t zt_core_verify_bet(const char* receipt_json,
                                       const char* transcript_json) ZT_CORE_NOEXCEPT;

/* zt_core_register_noop_mapper binds a mapper that accepts every outcome to the
 * GDP id |gdp_id| (any text, the empty one included), replacing whatever was
 * bound to that id. Bets of that game are then verified up to, but not
 * including, their outcome.
 *
 * Returns 0, or 1 when |gdp_id| is NULL or not valid UTF-8. */
ZT_CORE_API int32_t zt_core_register_noop_mapper(const char* gdp_id) ZT_CORE_NOEXCEPT;

/* zt_core_register_gdp_package reads the game definition package of
 * |package_len| bytes at |package_ptr| (a tar archive, gzip-compressed or not),
 * checks its mapping hash and signature, builds the mapper its gdp.json names and
 * binds it to the package's id, replacing whatever was bound to that id. The bytes
 * are only read during the call.
 *
 * Returns 0 when the mapper was registered.
 * Returns 1 when |package_ptr| is NULL or |package_len| is 0
 * ("package pointer is null or length is zero").
 * Returns 2 when the package does not load or its mapper cannot be built, for
 * example "failed to load GDP package: signature verification failed" or
 * "unsupported mapper type noop". Nothing is registered then, and a mapper
 * registered earlier under the same id stays in place.
 *
 * Security: a valid signature proves only that gdp.json was signed by the key
 * named inside that same gdp.json. A caller who needs to know who made the
 * package must compare that key with one it trusts. */
ZT_CORE_API int32_t zt_core_register_gdp_package(const uint8_t* package_ptr,
                                                 size_t package_len) ZT_CORE_NOEXCEPT;

/* zt_core_last_error_message returns the message of the last failed call, or
 * NULL when the slot is empty (after any successful call, or when the message
 * would have contained a NUL character). It does not change the slot: two calls
 * in a row return the same pointer.
 *
 * The text belongs to the library: do not free or modify it. It stays valid
 * only until the next call, from any thread, of zt_core_verify_bet,
 * zt_core_register_noop_mapper or zt_core_register_gdp_package. Copy it if you
 * need it later. */
ZT_CORE_API const char* zt_core_last_error_message(void) ZT_CORE_NOEXCEPT;

/* zt_core_thread_last_error_message returns the message of the calling thread's
 * own last failed call of zt_core_verify_bet, zt_core_register_noop_mapper or
 * zt_core_register_gdp_package, or NULL when that call succeeded (or its message
 * would have contained a NUL character). It is the same text that
 * zt_core_last_error_message would have returned right after that call.
 *
 * Use it in hosts that call the library from several threads: calls on other
 * threads never change what it returns, so no lock of your own is needed. The
 * text belongs to the library: do not free or modify it. It stays valid until
 * the calling thread's next call of one of the three working functions, or until
 * the thread ends. */
ZT_CORE_API const char* zt_core_thread_last_error_message(void) ZT_CORE_NOEXCEPT;

/* ------------------------------------------------------------------------
 * Added in version 0.2.
 *
 * The functions below are working functions too: each empties the last-error
 * slot (and the calling thread's copy) when it starts and, when it returns a
 * nonzero code, stores its message there, so zt_core_last_error_message and
 * zt_core_thread_last_error_message also report their failures, and their
 * calls, like those of the three functions above, release the text those two
 * functions handed out before. What they find out about bets and packages is
 * not a failure of the call: it is in the result they hand out.
 * ------------------------------------------------------------------------ */

#define ZT_CORE_OK 0
#define ZT_CORE_BAD_ARGUMENT 1
#define ZT_CORE_DECODE_FAILED 2
#define ZT_CORE_CHECK_FAILED 3
#define ZT_CORE_NOT_REGISTERED 4
#define ZT_CORE_SIGNER_REFUSED 5

/* The checks of a bet, in the order they are made; a failed bet names the first
 * that failed. Their names in the JSON results are given in brackets. */
#define ZT_CORE_CHECK_BET_ID 0       /* ["bet_id"] receipt and transcript name one bet */
#define ZT_CORE_CHECK_COMMITMENT 1   /* ["commitment"] the receipt carries its commitment */
#define ZT_CORE_CHECK_BET_LEAF 2     /* ["bet_leaf"] the commitment hashes to bet_leaf */
#define ZT_CORE_CHECK_MERKLE_PROOF 3 /* ["merkle_proof"] the proof leads to merkle_root */
#define ZT_CORE_CHECK_SERVER_SEED 4  /* ["server_seed"] the seed hashes to its commitment */
#define ZT_CORE_CHECK_BEACON_MIX 5   /* ["beacon_mix"] beacon_mix_id digests the beacons */
#define ZT_CORE_CHECK_RNG_ENTROPY 6  /* ["rng_entropy"] rng_entropy digests its inputs */
#define ZT_CORE_CHECK_MAPPER 7       /* ["mapper"] a mapper is registered for the game */
#define ZT_CORE_CHECK_OUTCOME 8      /* ["outcome"] the mapper derives the outcome */

/* zt_core_free_text releases a text handed out by zt_core_explain_bet,
 * zt_core_inspect_package, zt_core_repeats_report, zt_core_visible_text or
 * zt_core_json_text. NULL is allowed and does nothing. */
ZT_CORE_API void zt_core_free_text(char* text) ZT_CORE_NOEXCEPT;

/* zt_core_explain_bet writes the whole explanation of the bet, as one JSON
 * object, into a new NUL-terminated UTF-8 text and stores its address in
 * *explanation_out; release it with zt_core_free_text. The bet is decoded and
 * verified exactly as zt_core_verify_bet does, against the games registered in
 * the process. The object's members:
 *   verdict          "verified", "failed", "unregistered" or "error"
 *   code             the code zt_core_verify_bet's checks give the bet: 0
 *                    verified, 1 not UTF-8, 2 did not decode, 3 failed a check,
 *                    4 its game has no mapper
 *   stage            null, "input", "receipt", "transcript" or "verification"
 *   message          null, or exactly zt_core_verify_bet's message
 *   failed_check     null, or the name of the first failing check
 *   bet_id, gdp_id   from the receipt when it decoded, else null
 *   outcome_checked  whether a mapper compared the outcome (false when the game
 *                    was registered with zt_core_register_noop_mapper)
 *   not_checked      the members a verified bet does not vouch for
 *   checks           [{name, title, status, values, steps, notes}] for every
 *                    check, in order; status is "passed", "failed", "not_run" or
 *                    "not_checked"; values maps names to recomputed and reported
 *                    values (lower-case hex for bytes)
 * Text from the documents is copied as it is (invisible characters written as
 * \u escapes): escape it before showing it to people.
 *
 * Returns 0 when the explanation was written, whatever the bet's verdict.
 * Returns 1 when an argument is NULL ("null pointer received"); nothing is
 * written then. */
ZT_CORE_API int32_t zt_core_explain_bet(const char* receipt_json, const char* transcript_json,
                                        char** explanation_out) ZT_CORE_NOEXCEPT;

/* Pinned signers. The next two functions take the Ed25519 public keys a caller
 * trusts as |signer_count| NUL-terminated texts at |signers|, each 64
 * hexadecimal digits in either case. With no key (signer_count 0, signers may
 * then be NULL) any signer, and an unsigned package, is accepted. */

/* zt_core_register_gdp_package_pinned registers a package as
 * zt_core_register_gdp_package does, but only when its gdp.json names one of the
 * pinned keys as signer_ed25519 (the signature is checked as always). The
 * signer is checked after the package validated and before its mapper is built.
 *
 * Returns 0 when the mapper was registered.
 * Returns 1 when |package_ptr| is NULL or |package_len| is 0 (the message of
 * zt_core_register_gdp_package), or when a key is NULL or not 64 hexadecimal
 * digits ("signer key 2 is not an Ed25519 public key of 64 hexadecimal digits",
 * counting from 0), or when |signers| is NULL with a nonzero |signer_count|
 * ("signer key array is null").
 * Returns 2 when the package does not load or its mapper cannot be built, with
 * zt_core_register_gdp_package's message.
 * Returns 5 when no pinned key signed it: "package is unsigned, but a pinned
 * signer is required" or "package is signed by <key>, which is not a pinned
 * signer". Nothing is registered on failure; a mapper registered earlier under
 * the same id stays in place. */
ZT_CORE_API int32_t zt_core_register_gdp_package_pinned(const uint8_t* package_ptr,
                                                        size_t package_len,
                                                        const char* const* signers,
                                                        size_t signer_count) ZT_CORE_NOEXCEPT;

/* zt_core_inspect_package writes what the package of |package_len| bytes at
 * |package_ptr| claims, and whether it would register, as one JSON object into a
 * new NUL-terminated UTF-8 text stored in *inspection_out; release it with
 * zt_core_free_text. It registers nothing. The object's members:
 *   code                0 it would register, 2 it does not load or build its
 *                       mapper, 5 no pinned key signed it
 *   message             null, or why it would not register
 *   registers           whether it loads, validates and builds its mapper
 *   registration_error  null, or zt_core_register_gdp_package's message
 *   signer_pinned       null without pinned keys, else whether one signed it
 *   id, version, name, description, mapper, parameters, mapping_sha256,
 *   signer_ed25519, signed, signature_file, artifact ({name, kind, size,
 *   sha256})            what the archive holds; all null when it is no archive
 *                       with a readable gdp.json. They are shown even when the
 *                       package does not validate.
 * Text from the package is copied as it is: escape it before showing it.
 *
 * Returns 0 when the inspection was written; 1 when |package_ptr| is NULL or
 * |package_len| is 0, |inspection_out| is NULL, or a key is unusable (the
 * messages of zt_core_register_gdp_package_pinned). */
ZT_CORE_API int32_t zt_core_inspect_package(const uint8_t* package_ptr, size_t package_len,
                                            const char* const* signers, size_t signer_count,
                                            char** inspection_out) ZT_CORE_NOEXCEPT;

/* Verifying JSON Lines. Each line of the buffer (ended by a newline, the last
 * one also by the buffer's end) is one record: a JSON object whose "receipt" and
 * "transcript" members hold the two documents, each either written inline or as
 * a JSON string holding its text; a string "name" member is kept. A line of
 * nothing but blanks is blank and holds no bet. */

/* zt_core_text_span: |size| bytes starting |offset| bytes into the text of a
 * result (zt_core_lines_text). The bytes are UTF-8 and not NUL-terminated. An
 * absent value has size 0. */
typedef struct zt_core_text_span {
  uint64_t offset;
  uint64_t size;
} zt_core_text_span;

/* zt_core_line_result: the verdict on one line. Every member has a fixed width,
 * so the layout is the same for every target. */
typedef struct zt_core_line_result {
  uint64_t line_number;           /* first_line_number for the buffer's first line, then +1 */
  uint64_t line_offset;           /* where the line starts in the buffer */
  uint64_t line_size;             /* its bytes, without the newline */
  uint64_t bet_nonce;             /* the commitment's bet_nonce when has_commitment */
  int32_t code;                   /* -1 blank, 0 verified, 1 not UTF-8, 2 the line or a
                                     document did not decode, 3 failed a check, 4 its game
                                     has no registered mapper */
  int32_t failed_check;           /* for codes 3 and 4 the ZT_CORE_CHECK_ value of the
                                     first failing check, else -1 */
  uint8_t outcome_checked;        /* code 0: 1 when a mapper compared the outcome, 0 for a
                                     game registered with zt_core_register_noop_mapper */
  uint8_t has_bet_id;             /* the receipt decoded: bet_id is set */
  uint8_t has_commitment;         /* and held a commitment: session_id, bet_nonce and
                                     bet_leaf are set, the keys that find a replayed bet */
  uint8_t reserved[5];            /* zero */
  zt_core_text_span message;      /* the library's message, as zt_core_verify_bet
                                     gives it, or what is wrong with the line */
  zt_core_text_span bet_id;       /* the receipt's bet_id */
  zt_core_text_span name;         /* the line's "name" member */
  zt_core_text_span positions_in; /* "receipt" or "transcript" when the message's
                                     line and column count in that document */
  zt_core_text_span session_id;   /* the commitment's session_id */
  zt_core_text_span bet_leaf;     /* the receipt's bet_leaf in lower-case hex */
  zt_core_text_span results_json; /* with ZT_CORE_LINES_RESULTS_JSON: the line's
                                     JSON object as `zt-verify batch --results`
                                     writes it, newline included */
  zt_core_text_span failure_row;  /* with ZT_CORE_LINES_FAILURE_ROWS, for codes 1
                                     to 4: the tab-separated row "line, message,
                                     bet_id, name" as `zt-verify batch --failures`
                                     writes it (texts escaped), newline included */
} zt_core_line_result;

/* Options of zt_core_verify_lines, to be or-ed together. ZT_CORE_LINES_REPEAT_KEYS
 * keeps, for every line whose receipt decoded, what zt_core_repeats_add needs
 * (zt_core_lines_repeat_keys). */
#define ZT_CORE_LINES_RESULTS_JSON 1u
#define ZT_CORE_LINES_FAILURE_ROWS 2u
#define ZT_CORE_LINES_REPEAT_KEYS 4u

/* zt_core_lines: the results of one zt_core_verify_lines call (opaque). */
typedef struct zt_core_lines zt_core_lines;

/* zt_core_verify_lines verifies every line of the |size| bytes at |data|, in
 * order, on the calling thread, against the games registered in the process, and
 * stores the results in a new zt_core_lines in *lines_out; release it with
 * zt_core_free_lines. |first_line_number| numbers the buffer's first line (1 for
 * the start of a file). |options| is 0 or any of the ZT_CORE_LINES_ options.
 * Each bet gets the verdict, code and message zt_core_verify_bet would give its
 * two documents. The calling thread keeps the Merkle proof steps it hashed, in a
 * table of 16 MiB, from one call to the next (until the thread ends), so bets of
 * one tree verified in many buffers do not hash their shared steps again; the
 * results do not depend on it.
 *
 * Returns 0 when the results were stored (data may be NULL when size is 0).
 * Returns 1 when |data| is NULL with a nonzero size, |lines_out| is NULL, or
 * |options| has an unknown bit ("unknown option bits"); nothing is stored. */
ZT_CORE_API int32_t zt_core_verify_lines(const char* data, size_t size, uint64_t first_line_number,
                                         uint32_t options,
                                         zt_core_lines** lines_out) ZT_CORE_NOEXCEPT;

/* zt_core_lines_count: how many lines the results describe (blank lines
 * included). */
ZT_CORE_API size_t zt_core_lines_count(const zt_core_lines* lines) ZT_CORE_NOEXCEPT;

/* zt_core_lines_results: the results, zt_core_lines_count of them in line
 * order (NULL when there are none). */
ZT_CORE_API const zt_core_line_result* zt_core_lines_results(const zt_core_lines* lines)
    ZT_CORE_NOEXCEPT;

/* zt_core_lines_text: the text the results' spans point into. */
ZT_CORE_API const char* zt_core_lines_text(const zt_core_lines* lines) ZT_CORE_NOEXCEPT;

/* zt_core_free_lines releases results and everything they point to. NULL is
 * allowed and does nothing. */
ZT_CORE_API void zt_core_free_lines(zt_core_lines* lines) ZT_CORE_NOEXCEPT;

/* zt_core_lines_repeat_keys: with ZT_CORE_LINES_REPEAT_KEYS, the repeat keys of
 * the lines, |*size_out| bytes in line order (NULL and 0 without the option, or
 * when no receipt decoded). They hold each such line's number, its bet_id and
 * hashes of its bet_id, bet_leaf and session_id with bet_nonce; the hashes are
 * comparable only between processes running the same build of the library. The
 * bytes belong to |lines| and stay valid until zt_core_free_lines. Copy them to
 * send them to another process, which gives them to zt_core_repeats_add. */
ZT_CORE_API const uint8_t* zt_core_lines_repeat_keys(const zt_core_lines* lines,
                                                     size_t* size_out) ZT_CORE_NOEXCEPT;

/* Repeats: the lines of a batch, however many buffers it was verified in, that
 * repeat an earlier line's bet.
 *   - A duplicate repeats the bet_id of an earlier line.
 *   - A replay carries the committed bet of an earlier line, the same bet_leaf or
 *     the same session_id and bet_nonce, under another bet_id: the commitment does
 *     not cover the bet_id, so one bet verifies under any number of ids. A line
 *     replays the first line that carried its bet, when that line's bet_id was
 *     another.
 * Memory is bounded: keys are kept as 64-bit hashes with their first line, for at
 * most 2,097,152 bet_ids and as many bets; beyond that, new keys are not compared
 * and the report says so ("complete": false). Two keys with the same hash would
 * be taken as one, a chance of about one in ten million among two million keys.
 * A zt_core_repeats is used by one thread at a time. */

typedef struct zt_core_repeats zt_core_repeats;

/* zt_core_replay: a replaying line and the line whose bet it carries. */
typedef struct zt_core_replay {
  uint64_t line;
  uint64_t first_line;
} zt_core_replay;

/* zt_core_new_repeats stores new, empty repeats in *repeats_out; release them with
 * zt_core_free_repeats. Returns 0, or 1 when |repeats_out| is NULL. */
ZT_CORE_API int32_t zt_core_new_repeats(zt_core_repeats** repeats_out) ZT_CORE_NOEXCEPT;

/* zt_core_repeats_add adds the |size| bytes of repeat keys at |keys|
 * (zt_core_lines_repeat_keys of one buffer) to |repeats|, each line number
 * increased by |line_offset|. Buffers are added in line order, so the numbers
 * grow: giving each buffer the number of lines before it as offset (and 1 as the
 * first_line_number of zt_core_verify_lines) numbers the lines as one input.
 *
 * Returns 0 when every record was added. Returns 1 when |repeats| is NULL, or
 * |keys| is NULL with a nonzero size ("null pointer received"). Returns 2 when the
 * bytes are cut short or malformed ("repeat keys are cut short or malformed");
 * the records before that point were added. */
ZT_CORE_API int32_t zt_core_repeats_add(zt_core_repeats* repeats, const uint8_t* keys, size_t size,
                                        uint64_t line_offset) ZT_CORE_NOEXCEPT;

/* zt_core_repeats_last_replays: the replays the last zt_core_repeats_add found, in
 * line order, |*count_out| of them (NULL and 0 for none). They belong to |repeats|
 * and stay valid until its next zt_core_repeats_add or zt_core_free_repeats. */
ZT_CORE_API const zt_core_replay* zt_core_repeats_last_replays(const zt_core_repeats* repeats,
                                                               size_t* count_out) ZT_CORE_NOEXCEPT;

/* zt_core_repeats_report writes what |repeats| found, as the JSON object
 * {"duplicates": KIND, "replays": KIND}, each KIND {"count", "complete",
 * "examples": [{"bet_id", "first_line", "line"}]} with the first ten, into a new
 * NUL-terminated text stored in *report_out; release it with zt_core_free_text.
 * bet_id is the later line's, copied as it is: escape it before showing it.
 * Returns 0, or 1 when an argument is NULL. */
ZT_CORE_API int32_t zt_core_repeats_report(const zt_core_repeats* repeats,
                                           char** report_out) ZT_CORE_NOEXCEPT;

/* zt_core_free_repeats releases repeats. NULL is allowed and does nothing. */
ZT_CORE_API void zt_core_free_repeats(zt_core_repeats* repeats) ZT_CORE_NOEXCEPT;

/* Showing text. Text from documents and packages is data: the next two functions
 * write it as the library's own reports do, so it can never move the cursor,
 * recolour a terminal, reorder what follows it or hide a line. */

/* zt_core_visible_text writes the |size| bytes at |text| (any bytes) into a new
 * NUL-terminated text stored in *text_out, with everything that does not print as
 * itself made visible: newline, carriage return and tab as \n, \r and \t, other
 * invisible code points as \u{hex}, bytes that are not UTF-8 as \x{hex}, and the
 * backslash as \\. Release it with zt_core_free_text. Returns 0, or 1 when
 * |text_out| is NULL or |text| is NULL with a nonzero size. */
ZT_CORE_API int32_t zt_core_visible_text(const char* text, size_t size,
                                         char** text_out) ZT_CORE_NOEXCEPT;

/* zt_core_json_text writes the JSON document of |size| bytes at |json| again as
 * the library writes JSON: compact, members in key order, invisible code points as
 * \u escapes, other text as it is. The text is stored in *text_out; release it
 * with zt_core_free_text. Returns 0; 1 when |text_out| is NULL or |json| is NULL
 * with a nonzero size; 2 when the bytes are not one JSON value nested at most 127
 * deep (the decoder's message, ending with " at line L column C"). */
ZT_CORE_API int32_t zt_core_json_text(const char* json, size_t size,
                                      char** text_out) ZT_CORE_NOEXCEPT;

#ifdef __cplusplus
}
#endif

#endif /* ZT_ZT_CORE_H_ */
