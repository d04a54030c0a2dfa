#!/usr/bin/perl
# The pairs of big units that bench/brevant-vs-kdiff3.sh times, made from
# the Free Pascal sources, and the routines whose edits they hold.
#
#   unit-pairs.pl SOURCE-ROOT LINES OUT-FOLDER QUARNEL [shapes]
#
# OUT-FOLDER/old.pas is one unit of about LINES lines: the implementation
# sections of the sources' units under one unit header, in an order fixed
# by their paths' checksums so that every size takes units from every part
# of the tree. A section is taken only if, alone between two routines of
# its own, QUARNEL parses it without a note and with both routines: then
# the whole unit is one list of declarations. OUT-FOLDER/new.pas has a
# statement added to the body of the routine of one heading in every
# hundred, or of the next routine after it that is not inside another,
# outside comments and conditional parts, whose plain name no other routine
# has; OUT-FOLDER/edited lists their names. With "shapes", more new units
# with the same edits:
#   dense10.pas  one line in ten also changed (a comment added at its end)
#   dense2.pas   one line in two also changed
#   all.pas      every line changed
#   moved.pas    a tenth of the lines (whole sections) moved to the end
#   long.pas     a line of 1 MiB (a long expression) in the edited routine
#                nearest the middle, whose line number is in long-line
# The pairs depend only on the sources, so every run compares the same.
use strict;
use warnings;
use File::Find;
use Digest::MD5 qw(md5_hex);

my ($root, $target, $out, $quarnel, $shapes) = @ARGV;
die "usage: $0 SOURCE-ROOT LINES OUT-FOLDER QUARNEL [shapes]\n" unless defined $quarnel;
mkdir $out;

my @sections = CandidateSections($root);
CheckSections($out, @sections);
my (@body, @taken);
for my $section (@sections) {
  next unless $section->{clean};
  last if @body >= $target * 0.99;
  next if @body + @{ $section->{lines} } > $target * 1.01;
  push @body, "{ BenchSection: $section->{file} }\n", @{ $section->{lines} };
  push @taken, $section;
}
my ($edited, @names) = Edited(@body);
my @head = ("unit Bench;\n", "\n", "interface\n", "\n", "implementation\n", "\n");
my @tail = ("\n", "end.\n");
my @new = (@head, @$edited, @tail);
Write("old.pas", @head, @body, @tail);
Write("new.pas", @new);
Write("edited", map { "$_\n" } sort { lc $a cmp lc $b } @names);
exit 0 unless defined $shapes;

Write("dense10.pas", Commented(10, @new));
Write("dense2.pas", Commented(2, @new));
Write("all.pas", Commented(1, @new));
Write("moved.pas", Moved(@new));
my ($long, $line) = WithLongLine(@new);
Write("long.pas", @$long);
Write("long-line", "$line\n");

# The implementation sections of the units: from after "implementation"
# (and its uses clause) to the line before "initialization", "finalization"
# or "end.", their conditional directives balanced and their strings closed.
sub CandidateSections {
  my ($root) = @_;
  my @files;
  find({ no_chdir => 1, wanted => sub { push @files, $_ if -f && /\.(pas|pp)$/ } }, $root);
  my @sections;
  for my $file (map { $_->[1] } sort { $a->[0] cmp $b->[0] } map { [md5_hex($_), $_] } @files) {
    open my $in, "<:raw", $file or die "$file: $!";
    my @lines = <$in>;
    close $in;
    s/\r?\n?$/\n/ for @lines;
    my ($implementation) = grep { $lines[$_] =~ /^\s*implementation\b/i } 0 .. $#lines;
    next unless defined $implementation;
    my $i = $implementation + 1;
    $i++ while $i <= $#lines && $lines[$i] =~ /^\s*$/;
    if ($i <= $#lines && $lines[$i] =~ /^\s*uses\b/i) {
      $i++ until $i > $#lines || $lines[$i] =~ /;/;
      $i++;
    }
    my ($end) = grep { $lines[$_] =~ /^\s*(initialization|finalization|end\.)/i } $i .. $#lines;
    next unless defined $end && $end > $i;
    # Brevant's RTF converter refuses a string left open at a line's end.
    my ($closer, $depth, $open) = ('', 0, 0);
    for (@lines[$i .. $end - 1]) {
      ($closer, $depth, my $unclosed) = Scanned($_, $closer, $depth);
      $open ||= $unclosed;
    }
    push @sections, { file => $file, lines => [@lines[$i .. $end - 1]] } if $depth == 0 && !$open;
  }
  return @sections;
}

# Marks the sections that parse without a note between a routine before
# them and one after them, and notes the names each declares: each section
# against an empty unit in one run of quarnel's folder mode, which reports
# every declaration as added. A section that ends inside a block (a unit's
# "begin" part) or that needs the start of a unit (a second uses clause)
# loses a routine or shows an initialization.
sub CheckSections {
  my ($out, @sections) = @_;
  my $check = "$out/check";
  mkdir $check;
  mkdir "$check/new";
  mkdir "$check/old";
  for my $k (0 .. $#sections) {
    open my $o, ">:raw", "$check/new/s$k.pas" or die "$check: $!";
    print $o "unit S$k;\ninterface\nimplementation\nprocedure BenchBefore;\nbegin\nend;\n", @{ $sections[$k]{lines} },
      "procedure BenchAfter;\nbegin\nend;\nend.\n";
    close $o;
    open $o, ">:raw", "$check/old/s$k.pas" or die "$check: $!";
    print $o "unit S$k;\ninterface\nimplementation\nend.\n";
    close $o;
  }
  my (%routines, %bad, $current);
  open my $report, "-|", "'$quarnel' '$check/new' '$check/old' 2>'$check/notes'" or die "$quarnel: $!";
  while (<$report>) {
    if (/^\*\*\*\*\* .*\/s(\d+)\.pas$/) { $current = $sections[$1]; next; }
    next unless defined $current;
    if (/^\+ procedure Bench(Before|After);$/) {
      $routines{$current}++;
    } elsif (/^\+ (?:class )?(?:procedure|function|constructor|destructor|operator)\s+([\w.]+)/i || /^\+ (\w+)(?: = |: )/) {
      $current->{names}{ lc $1 } = 1;
    }
    $bad{$current} = 1 if /^>>> Other/;
  }
  close $report;
  open my $notes, "<", "$check/notes" or die "$check/notes: $!";
  while (<$notes>) { $bad{ $sections[$1] } = 1 if /\/s(\d+)\.pas\(/; }
  close $notes;
  system("rm", "-rf", $check);
  $_->{clean} = ($routines{$_} // 0) == 2 && !$bad{$_} for @sections;
}

# The body with one routine in a hundred edited, and the edited routines'
# names. Routines stay open while their headings, local routines and
# bodies go by, so that only a routine inside no other is edited (a local
# routine's body counts as part of its owner's).
sub Edited {
  my @body = @_;
  my $heading = qr/^(?:procedure|function|constructor|destructor)\s+([\w.]+)\s*[(;:]/i;
  my %count;
  for (@body) { $count{ lc $1 }++ if /$heading/; }
  my ($closer, $depth) = ('', 0);  # what ends the comment open, how many conditional parts are open
  my (@open, @edited, @names);
  my ($headings, $due) = (0, 0);
  for my $line (@body) {
    push @edited, $line;
    if ($line =~ /^\{ BenchSection: /) {  # a section of its own
      @open = ();
      ($closer, $depth) = ('', 0);
      next;
    }
    my $code = $closer eq '' && $depth == 0;
    ($closer, $depth) = Scanned($line, $closer, $depth);
    next unless $code && $depth == 0;
    if ($line =~ $heading && $line !~ /\b(forward|external)\b/i) {
      $due = 1 if ++$headings % 100 == 50;
      push @open, { name => $1, body => 0 };
    } elsif (@open && $line =~ /^(begin|asm)\b/i) {
      $open[-1]{body} = 1;
      my $name = $open[-1]{name};
      next unless $due && @open == 1 && $name !~ /\./ && $count{ lc $name } == 1 && $line =~ /^begin\s*$/i;
      push @edited, "  BenchEdited := BenchEdited + 1;\n";
      push @names, $name;
      $due = 0;
    } elsif (@open && $open[-1]{body} && $line =~ /^end;/i) {
      pop @open;
    }
  }
  return (\@edited, @names);
}

# The comment and conditional state after Line, from Closer (what ends the
# comment open at its start, or '') and Depth (the conditional parts open),
# and whether a string in it is left open at its end.
sub Scanned {
  my ($line, $closer, $depth) = @_;
  for (my $i = 0; $i < length $line;) {
    if ($closer ne '') {
      my $at = index($line, $closer, $i);
      return ($closer, $depth, 0) if $at < 0;
      $i = $at + length $closer;
      $closer = '';
    } elsif (substr($line, $i) =~ /^\{\$(ifdef|ifndef|ifopt|if|endif|ifend)\b/i) {
      $depth += $1 =~ /^(endif|ifend)$/i ? -1 : 1;
      $closer = '}';
      $i++;
    } elsif (substr($line, $i, 1) eq '{') {
      $closer = '}';
      $i++;
    } elsif (substr($line, $i, 2) eq '(*') {
      $closer = '*)';
      $i += 2;
    } elsif (substr($line, $i, 2) eq '//') {
      last;
    } elsif (substr($line, $i, 1) eq "'") {
      my $at = index($line, "'", $i + 1);
      return ($closer, $depth, 1) if $at < 0;
      $i = $at + 1;
    } else {
      $i++;
    }
  }
  return ($closer, $depth, 0);
}

# One line in Every with a comment added at its end: its key changes, its
# tokens do not.
sub Commented {
  my ($every, @lines) = @_;
  my $k = 0;
  return map { $k++ % $every == $every - 1 ? do { (my $l = $_) =~ s/\n$/ \/\/ BenchEdited\n/; $l } : $_ } @lines;
}

# About a tenth of the unit's lines moved to its end: sections from a third
# of it on whose declarations no other section names (moving one past its
# namesakes would change which of them pair up).
sub Moved {
  my @lines = @_;
  my %sectionsOf;
  for my $section (@taken) { $sectionsOf{$_}++ for keys %{ $section->{names} } }
  my @from = grep { $lines[$_] =~ /^\{ BenchSection: / } 0 .. $#lines;
  push @from, $#lines - 1;  # the closing "end."
  my (@moved, @kept);
  my $room = @lines / 10;
  for my $k (0 .. $#taken) {
    my @section = @lines[$from[$k] .. $from[$k + 1] - 1];
    my $own = !grep { $sectionsOf{$_} > 1 } keys %{ $taken[$k]{names} };
    if ($from[$k] >= @lines / 3 && $own && @section <= $room) {
      push @moved, @section;
      $room -= @section;
    } else {
      push @kept, @section;
    }
  }
  return (@lines[0 .. $from[0] - 1], @kept, @moved, @lines[$#lines - 1 .. $#lines]);
}

# The unit with a statement of 1 MiB after the edit nearest its middle,
# and that statement's line number.
sub WithLongLine {
  my @lines = @_;
  my @edits = grep { $lines[$_] eq "  BenchEdited := BenchEdited + 1;\n" } 0 .. $#lines;
  my ($at) = sort { abs($a - @lines / 2) <=> abs($b - @lines / 2) } @edits;
  my ($long, $n) = ("  BenchLong := BenchLong", 0);
  $long .= " + " . ($n++ % 1000) while length($long) < 1 << 20;
  splice @lines, $at + 1, 0, "$long;\n";
  return (\@lines, $at + 2);
}

sub Write {
  my ($name, @lines) = @_;
  open my $o, ">:raw", "$out/$name" or die "$out/$name: $!";
  print $o @lines;
  close $o;
}
