#!/usr/bin/perl
# Independent check of an MDX file: walks one tag with Perl XBase::Index (DBD-XBase) and prints
# one line per key in the tag's order: the key bytes in hex, a tab, the record number.
# Usage: mdx_walk.pl FILE.MDX TAG
use strict;
use warnings;
use XBase::Index;

my ($file, $tag) = @ARGV;
die "usage: $0 FILE.MDX TAG\n" unless defined $tag;
my $index = XBase::Index->new($file, tag => $tag) or die "cannot open $file tag $tag: " . XBase::Index->errstr . "\n";
$index->prepare_select or die "cannot walk $tag\n";
while (my ($key, $recno) = $index->fetch) {
    print unpack("H*", $key), "\t", $recno, "\n";
}
