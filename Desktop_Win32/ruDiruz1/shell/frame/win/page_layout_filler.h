#pragma once
// The time-location entity grids of pages draw page layouts as the
// explorer's page layout page does: the program installs that at start-up.
void install_page_layout_filler();
