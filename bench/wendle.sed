# wendle's rules as a sed script, for comparing speeds. Run with LC_ALL=C.
# Each rule loops until its pattern is gone, as wendle's restarting search
# does; a plain /g would miss occurrences that share a space.

# Cut lines longer than 198 bytes into pieces; a line whose length is a
# multiple of 198 then ends with an empty piece, as in wendle.
s/.\{198\}/&\n/g

# The leading H of every piece.
s/^H/'/
s/\nH/\n'/g

:r1
s/The /Ve /
t r1
:r2
s/This /Vis /
t r2
:r3
s/Th/F/
t r3
:r4
s/ing /in /
t r4
:r5
s/st /s /
t r5
:r6
s/ the / ve /
t r6
:r7
s/ this / vis /
t r7
:r8
s/ th/ f/
t r8
:r9
s/th/v/
t r9
:r10
s/ou/ah/
t r10
:r11
s/OU/AH/
t r11
:r12
s/ my / me /
t r12
:r13
s/ MY / ME /
t r13
:r14
s/lady/lidy/
t r14
:r15
s/ h/ '/
t r15
:r16
s/ H/ '/
t r16
