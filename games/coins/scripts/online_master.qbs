# Get the coins online, the party creator: keeps its ball still on the disc while the friend drops
# its ball off the edge; sees both scores; then accepts the friend's replay and leaves mid-match.
# (Who wins on a busy machine depends on timing; the harness tests pin the outcomes.)
expect-active NicknamePanel
type NickNameText Ann
click SaveNameButton
click OnlineButton
expect-active MultiplayerManiMenu 15
click CreatePartyButton
expect-active GenerateCodePanel 15
expect-text PartyNametext ^[A-Z0-9]{6}$
save-text PartyNametext party_code.txt
expect-active CountDownpanel 60
expect-active Game_play_screen 40
expect-text Player_1_NameText ^Ann$
expect-text Player_2_NameText ^Bob$
screenshot coins_online_play.png
expect-active ResultsPanel 45
expect-text ResultsText "^Ann Score is -?[0-9]+\nBob Score is -?[0-9]+$"
screenshot coins_online_master.png
save-text ResultsText master_results.txt
expect-file-text ResultsText friend_results.txt 30
expect-active ReplayRequestRecieved 30
click AcceptButton
expect-hidden ResultsPanel 10
expect-text GameTime ^30$ 5
click MatchMenuButton
expect-active main_menu_screen 15
quit
